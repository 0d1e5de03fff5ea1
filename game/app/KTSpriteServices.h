#pragma once
// What the entry and the running mission use of the sprites subsystem: the frame holder and its
// sprite bank, the sprite-script reader of a mission, and the fonts by name.

#include <memory>
#include <string>

class QFFont;

class KTSpriteServices {
public:
    virtual ~KTSpriteServices() = default;

    virtual void CreateFrameHolder() = 0;
    // Hands the draw manager to the frame holder, then loads the sprite bank and its index.
    virtual void LoadSpriteBank() = 0;
    virtual void DestroyFrameHolder() = 0;
    // Frees the decoded pixels of all frames (before a level loads).
    virtual void ReleaseAllFrames() = 0;
    // The sprite-script reader made during a mission goes with it.
    virtual void DeleteSpriteScriptor() = 0;
    // A new font of the font table's name, the caller's; null when there is none.
    virtual std::unique_ptr<QFFont> GetFont(const std::string& name);

    static KTSpriteServices& Get();
    static void Set(KTSpriteServices* services);  // the program installs one before it starts
};
