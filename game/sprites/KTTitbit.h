#pragma once
// Short-lived effects of a mission: splinters off a broken object, a grenade's animation, blood
// on a character, a spent bullet and a number rising over an element. Each titbit owns a sprite
// and a surface, lies in the world's display list and names the element it follows by id. The
// manager, one per mission world, steps them, keeps at most MaxSplinters of the splinter class,
// saves and loads them, and draws text in the "Titbits" font for them and the debug overlays.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFVector3.h"
#include "game/app/IDisplayable.h"

class KTLevelCanvas;
class KTSprite;
class KTTitbitManager;
class QFFile;
class QFFont;
class QFPictureSurfaceCache;

namespace KTTitbitType {
constexpr int32_t CementSplinters = 0;
constexpr int32_t CeramicSplinters = 1;
constexpr int32_t FeatherSplinters = 2;
constexpr int32_t GlassSplinters = 3;
constexpr int32_t LeafSplinters = 4;
constexpr int32_t NewspaperSplinters = 5;
constexpr int32_t Confetti = 6;
constexpr int32_t WindowSplinters = 9;
constexpr int32_t WoodSplinters = 10;
constexpr int32_t GrenadeSplinters = 11;
constexpr int32_t Grenade = 12;
constexpr int32_t BloodFront = 14;  // drawn before its element while facing down the screen
constexpr int32_t BloodBack = 15;   // drawn before its element while facing up the screen
constexpr int32_t RisingNumber = 17;
constexpr int32_t SpentBullet = 18;
}  // namespace KTTitbitType

// Where a titbit's frame sounds go until the sound system plays them for sprites.
class KTTitbitSounds {
public:
    virtual ~KTTitbitSounds() = default;
    virtual void PlayElementSound(uint16_t sound, const QFGeoPoint2D& mapPoint, uint8_t placementFlags) = 0;
};

class KTTitbit : public IDisplayable {
public:
    // The animations the titbits play.
    static constexpr uint32_t BloodFrontAnimation = 500;
    static constexpr uint32_t BloodBackAnimation = 501;
    static constexpr uint32_t FlightAnimation = 510;  // 510 to 513, one drawn at random
    static constexpr uint32_t BulletAnimation = 531;
    static constexpr uint32_t GrenadeAnimation = 535;
    // A rising number climbs this much a tick and ends once it is more than RiseLimit up.
    static constexpr float RiseStep = 5.0f;
    static constexpr float RiseLimit = 50.0f;
    // The text box of a rising number, centred on its point.
    static constexpr float NumberBoxHalfWidth = 50.0f;
    static constexpr float NumberBoxHalfHeight = 20.0f;
    // The software blits' value and the shadows' alpha (the frame holder's).
    static constexpr uint16_t SoftwareBlitValue = 31;
    static constexpr uint16_t ShadowAlpha = 40;
    static constexpr int32_t GrenadeAlphaValue = 257;

    // The script file and profile a type's sprite is loaded from; false for a type without a
    // sprite (the rising number) and, with the window splinters' names, for an unknown type.
    static bool ProfileOf(int32_t type, std::string& scriptFile, std::string& profile, bool& known);
    // Whether the type counts towards the manager's cap of splinters.
    static bool IsSplinterClass(int32_t type) { return (type >= 0 && type <= 11) || type == 18; }

    // ---- Making titbits: each is handed to the manager, which owns it ----
    // Type and element set, the sprite and its surface made; added to the manager.
    static KTTitbit* Create(int32_t type, int32_t element);
    // Made, placed at the start point and launched by its type.
    static KTTitbit* Launch(int32_t type, const QFVector3& start, int32_t element);
    // Launched; a rising number keeps the value it shows.
    static KTTitbit* CreateMoving(int32_t type, const QFVector3& start, int32_t value, int32_t element);
    // Blood playing its animation in the direction (AND 15).
    static KTTitbit* CreateWithDirection(int32_t type, int32_t direction, int32_t element);
    // Placed at the position; a spent bullet flies off with the second point as its velocity.
    static KTTitbit* CreateAt(int32_t type, const QFVector3& position, const QFVector3& second,
                              int32_t element);

    // Leaves the display list and deletes its surface.
    ~KTTitbit() override;
    KTTitbit(const KTTitbit&) = delete;
    KTTitbit& operator=(const KTTitbit&) = delete;

    // One tick; false once the titbit has ended.
    bool Hourglass();
    void Display() override;
    void Display(int32_t target, const QFGeoBoundingBox2D& view, const QFGeoPoint2D& origin);
    float GetDepth() override;
    // Sprite, element id, animation, value, type and the display state.
    bool Serialize(QFFile& file) override;

    int32_t Type() const { return m_type; }
    uint32_t Animation() const { return m_animation; }
    int32_t Value() const { return m_value; }
    int32_t Element() const { return m_element; }
    int32_t Surface() const { return m_surface; }
    KTSprite& Sprite() { return *m_sprite; }
    // Where the launch started: a rising number measures its rise from here.
    const QFVector3& Start() const { return m_start; }
    // The velocity and the factor of the last flight computed.
    const QFVector3& LaunchVelocity() const { return m_launchVelocity; }
    float LaunchFactor() const { return m_launchFactor; }
    // Where a rising number stands: its element's position moved by the titbit's rise, or its
    // own without an element.
    QFVector3 NumberPoint() const;

private:
    KTTitbit(KTTitbitManager& manager, int32_t type, int32_t element);
    // The flight computed from the start with the velocity and the factor, handed to the
    // sprite as its motion targets; then one of the four flight animations.
    void Fly(const QFVector3& start, const QFVector3& velocity, float factor);
    // The flying splinter's shadow on the floor below it.
    void DrawShadow(int32_t target, const QFGeoBoundingBox2D& view, const QFGeoPoint2D& origin);
    // The frame into the own surface, clipped to the view and blitted by the type.
    void DrawSprite(int32_t target, const QFGeoBoundingBox2D& view, const QFGeoPoint2D& origin);
    void DrawNumber(const QFGeoBoundingBox2D& view, const QFGeoPoint2D& origin);
    // Follows the motion targets; true when the flight is over.
    bool FlightStep(uint32_t finalAnimation, uint32_t mode);
    IDisplayable* ElementDisplayable() const;

    KTTitbitManager& m_manager;
    int32_t m_type;
    uint32_t m_animation = 0;
    std::unique_ptr<KTSprite> m_sprite;
    int32_t m_surface = -1;
    int32_t m_element;
    int32_t m_value = 0;
    QFVector3 m_start{0, 0, 0};
    QFVector3 m_launchVelocity{0, 0, 0};
    float m_launchFactor = 0.0f;
};

class KTTitbitManager {
public:
    static constexpr size_t MaxSplinters = 30;
    static constexpr const char* FontName = "Titbits";

    // The manager of the running mission, or null.
    static KTTitbitManager* Current();

    // The two fonts from the font manager and the picture cache they draw through (when a draw
    // manager exists); the titbits draw through the canvas (the draw manager's when null).
    explicit KTTitbitManager(KTLevelCanvas* canvas = nullptr);
    // The titbits go first (each leaves the display list), then the fonts and the cache.
    ~KTTitbitManager();
    KTTitbitManager(const KTTitbitManager&) = delete;
    KTTitbitManager& operator=(const KTTitbitManager&) = delete;

    // While the mission is prepared: nothing to do.
    void Prepare() {}
    // Appends the titbit (owned from now on) and puts it in the world's display list.
    void AddTitbit(KTTitbit* titbit);
    // One world tick: finished and surplus splinters removed, every titbit stepped.
    void Update();
    // The count, then each titbit's type and record. Reading replaces the list.
    bool SerializeList(QFFile& file);
    void DeleteAll();

    // Laid out in the box with the layout flags; with shadow, the shadow font first, moved by
    // (1, 1).
    void DrawText(const std::string& text, const QFGeoBoundingBox2D& box, uint32_t flags, bool shadow);
    // The height of the text wrapped in the box.
    float GetTextHeight(const std::string& text, const QFGeoBoundingBox2D& box, uint32_t flags);
    int32_t GetTextExtent(const std::string& text);
    int32_t GetFontHeight();

    const std::vector<KTTitbit*>& Titbits() const { return m_titbits; }
    KTLevelCanvas& Canvas() { return *m_canvas; }
    // Frame sounds (none played without a recorder).
    void SetSounds(KTTitbitSounds* sounds) { m_sounds = sounds; }
    KTTitbitSounds* Sounds() const { return m_sounds; }
    QFFont* TextFont() const { return m_textFont.get(); }
    QFFont* ShadowFont() const { return m_shadowFont.get(); }

private:
    void Remove(size_t index);

    std::vector<KTTitbit*> m_titbits;  // owned, in creation order
    std::unique_ptr<QFFont> m_textFont;
    std::unique_ptr<QFFont> m_shadowFont;
    std::unique_ptr<QFPictureSurfaceCache> m_pictures;
    std::unique_ptr<KTLevelCanvas> m_ownCanvas;
    KTLevelCanvas* m_canvas = nullptr;
    KTTitbitSounds* m_sounds = nullptr;
};
