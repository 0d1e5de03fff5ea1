#pragma once
// The campaign map screen between missions, and its savegames. A map-screen save is an ordinary
// slot whose file holds the savegame header with mission id 0 and the campaign, nothing of a
// world; its thumbnail is the screen reduced to 160 x 120. The pages that leave a state of the
// map behind (the map itself, the debriefing, the speakeasy, the sportsclub) save through
// SerializeState with a picture from GrabThumbnail.

#include <memory>

class KTSaveGame;
class QFPicture;

class KTMenuMap {
public:
    // Saves (load false) or loads the map-screen state of a slot. A save goes to a temporary
    // file that replaces the slot's only when complete, and a failed save says so in a notice
    // naming the file; a load puts the campaign in place only when the whole block was read.
    // The thumbnail is written only with a picture, and only then is the slot refreshed from
    // its file. Either way a user slot is mirrored into "Continue". False when it failed.
    static bool SerializeState(KTSaveGame* slot, bool load, QFPicture* picture);
    // The screen (surface 0) reduced to 160 x 120; null without a draw manager or a screen.
    static std::unique_ptr<QFPicture> GrabThumbnail();
};
