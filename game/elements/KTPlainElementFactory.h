#pragma once
// Makes the classes that have landed by their class codes (player characters, civilians,
// soldiers, effects, masked effects, mobiles, objects, bullets, targets), and every other kind as a plain
// element of its kind and class code, until each class lands. A plain element answers the scene
// from its placement and posture and draws the throw line it keeps. A plain player character owns
// a sprite on its placement when the humans' sprite script is there and plays its profile's
// standing row each world step; it is shown standing on its point as the sprite's current frame,
// or without the script as the bank's standing figure of
// its facing (a yellow box when the bank has none), and that rectangle is its screen rectangle.

#include <cstdint>
#include <memory>
#include <string>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "game/elements/KTElement.h"
#include "game/world/KTElementFactory.h"
#include "game/world/KTEngine.h"

class KTFrameHolder;
class KTObjectProfile;
class KTPositionInterface;
class KTSprite;
class QFDrawManager;

class KTPlainElementFactory : public KTElementFactory {
public:
    static constexpr float PcBoxWidth = 16.0f;
    static constexpr float PcBoxHeight = 40.0f;
    static constexpr uint16_t PcBoxColour = 0xFFE0;
    // The bank's first 16 frames are the standing figure in the 16 directions.
    static constexpr uint32_t StandingFrame(uint32_t direction) { return direction % 16; }
    // The player characters' sprite script and standing animation; their profiles by element id.
    static constexpr const char* PlayerScript = "humans";
    static constexpr uint32_t StandingAnimation = 0;
    static constexpr const char* PlayerProfiles[] = {"gangster_2", "gangster_3", "gangster_4"};

    KTWorldElement* Create(uint32_t kind, KTElementClassCode code, bool shown) override;
};

// The plain player character's figure on a placement: a sprite of the humans' script (its own
// graphics once given, else a plain profile by the id) playing its standing row, else the
// bank's standing figure of its facing, else a yellow box; a number rising over it once.
class KTPlainFigure {
public:
    // With an acting sprite (one the owner's actions play), the figure loads its graphics into
    // it and shows it in place of a sprite of its own.
    KTPlainFigure(KTPositionInterface& placement, int32_t id, KTSprite* acting = nullptr);
    ~KTPlainFigure();
    KTPlainFigure(const KTPlainFigure&) = delete;
    KTPlainFigure& operator=(const KTPlainFigure&) = delete;

    // The sprite script, its profile and palette (before the first step).
    void SetGraphics(const std::string& script, const std::string& profile, const std::string& palette);
    // One world step: the number on the first, the sprite made once it can be, its row played.
    void Step();
    void Display();
    void UpdateScreenBox(const QFGeoBoundingBox2D& view, const QFGeoPoint2D& screenOffset);
    const QFGeoBoundingBox2D& ScreenBox() const { return m_screenBox; }
    KTSprite* Sprite() { return m_shown; }

private:
    // The sprite's frame rendered into the figure's own surface behind the level's masks (a
    // dither over what they cover), then copied into the scene clipped to the view. False when
    // the surface cannot be made or locked.
    bool DrawSprite(QFDrawManager& draw, const KTEngine::SceneFrame& frame);
    void MakeSprite();
    // The sprite's current frame, or the standing frame of the facing, when the bank has it.
    KTFrameHolder* Figures(uint32_t& frame) const;
    // The standing frame drawn into the figure's own surface (keyed transparent where the
    // figure is not); -1 without a figure.
    int32_t RenderFigure(QFDrawManager& draw);
    // The figure (or the box, without one) standing on the map point, in screen coordinates.
    QFGeoBoundingBox2D BoxOnScreen(const QFGeoBoundingBox2D& view, const QFGeoPoint2D& screenOffset) const;

    KTPositionInterface& m_placement;
    int32_t m_id;
    std::string m_script, m_profile, m_palette;
    int32_t m_figureSurface = -1;
    QFGeoBoundingBox2D m_screenBox;
    std::unique_ptr<KTSprite> m_sprite;  // shares the placement
    KTSprite* m_acting = nullptr;        // not owned
    KTSprite* m_shown = nullptr;         // the own or the acting sprite once it has graphics
    bool m_noSprite = false;
    bool m_numberShown = false;
};
