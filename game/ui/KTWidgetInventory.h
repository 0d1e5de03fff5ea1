#pragma once
// The strip under a character's portrait that shows what the character carries: a grid of 3 x 2
// cells in which every carried object takes the cells of its size class. It draws each object
// in its state (hovered, selected, disabled, normal) with a mark on what the character's side
// may not use and the counts of stacks and loaded guns; clicks become element commands; it is a
// drag source and a drop target (moves inside the strip, hand-overs between characters,
// reloads, stacks merging). Objects and the character are kept by element id and found through
// the running world for each call; the layout is part of the character's savegame record. Main
// thread only.

#include <cstdint>
#include <map>
#include <memory>

#include "QFLibNG/QFControl.h"
#include "game/ui/KTDropTarget.h"

class KTElementActorPC;
class KTElementObject;
class KTObjectProfile;
class KTWidgetPortrait;
class QFFile;
class QFFont;
class QFPictureSurfaceCache;

// One object shown in the strip.
struct KTInventoryEntry {
    // 0 placed; 1 pending: dragged out of the strip, or the ammunition of a reload under way.
    // Pending entries are drawn but neither hovered, clicked nor counted for merging.
    uint32_t flag = 0;
    // The top-left cell: x in the low 16 bits, y in the high; 0xFFFF each when none was found.
    uint32_t position = 0xFFFFFFFF;

    static uint32_t Pack(int32_t x, int32_t y) { return uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16; }
    int32_t X() const { return int16_t(position & 0xFFFF); }
    int32_t Y() const { return int16_t(position >> 16); }
};

class KTWidgetInventory : public QFControl, public KTDropTarget {
public:
    static constexpr int32_t Columns = 3;
    static constexpr int32_t Rows = 2;
    static constexpr int32_t NoPlace = -1;
    static constexpr uint32_t Placed = 0;
    static constexpr uint32_t Pending = 1;
    // What a place found or tested means: free cells taken, the reload of a gun, a stack merged.
    static constexpr uint32_t CodeCells = 0;
    static constexpr uint32_t CodeReload = 1;
    static constexpr uint32_t CodeMerge = 2;
    // The mark on an object the character's side may not use.
    static constexpr int32_t ForbiddenMark = 345;
    static constexpr const char* CountFont = "Ammunition";
    static constexpr const char* ShadowFont = "AmmunitionBlack";
    // Pixels the pointer moves, button held, before an object is dragged off the strip.
    static constexpr float DragDistance = 2;
    // Characters nearer than this hand over without a throw.
    static constexpr float HandOverDistance = 50;
    // The count's blit: shadow colour and strength.
    static constexpr uint16_t ShadowColour = 31;
    static constexpr uint16_t ShadowStrength = 40;

    struct Place {
        uint32_t code = CodeCells;
        int32_t x = NoPlace, y = NoPlace;
    };

    KTWidgetInventory();
    ~KTWidgetInventory() override;

    // The items picture is shared by every strip: each creation sets it.
    void Create(const std::u16string& name, const QFGeoBoundingBox2D& box, int32_t id, int32_t itemsPicture,
                float xspace, float yspace);
    static int32_t ItemsPicture() { return s_itemsPicture; }
    // The portrait it belongs to, told of the object its stars show.
    void SetPortrait(KTWidgetPortrait* portrait) { m_portrait = portrait; }

    // Null unbinds (and empties the strip); a character registers the strip as a drop target.
    void Bind(const KTElementActorPC* pc);
    void Clear();
    void Refresh();

    // Cells an object of the size class spans; (0, 0) for a class that has none.
    static void Span(int32_t sizeClass, int32_t& w, int32_t& h);
    Place FindPlace(int32_t object, bool dryRun);
    bool CanPlace(int32_t object, int32_t x, int32_t y, uint32_t& code) const;
    static bool ShowsCount(const KTObjectProfile& profile);
    // The first placed, not pending entry covering the cell, -1 for none.
    int32_t ItemAtCell(int32_t x, int32_t y) const;
    // The object under the screen point and the point against its top-left corner.
    int32_t ItemAt(const QFGeoPoint2D& point, QFGeoVector2D& grabOffset) const;
    static int32_t GetItemPictureIndex(const KTObjectProfile& profile);
    int32_t GetItemState(int32_t object, uint32_t flag) const;

    void SetDrawTarget(int32_t surface) override { m_drawTarget = surface; }
    void ReleaseResources() override {}
    void Update() override;
    void Invalidate() override {}
    void UpdateHover(const QFGeoPoint2D& point);
    QFDrawRecord* CollectDraw(uint32_t frame) override;
    QFUIMessage* HandlePointer(const QFPointerEvent& event) override;
    void SetVisible(bool visible) override;

    bool AcceptDrop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
                    const QFGeoVector2D& grabOffset, uint16_t& cursor) override;
    void Drop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
              const QFGeoVector2D& grabOffset) override;
    void RejectDrop(const QFGeoPoint2D&, uint64_t, uint64_t, const QFGeoVector2D&) override {}
    bool CanReload(int32_t object, int32_t actor, int32_t cx, int32_t cy, uint16_t& cursor) const;

    bool HasItemFor(int32_t object);
    // -1 clears the selection; an object becomes selected only when the character carries it.
    void SelectItem(int32_t object);
    void ResetItemFlag(int32_t object);
    // The reload under way, taken: false when none waits.
    bool TakePendingReload(int32_t& gun, int32_t& ammunition);
    // The normal state of the object's picture; 0 when it has none.
    static int32_t GetItemSurface(const KTObjectProfile& profile);
    bool Serialize(QFFile& file);

    // For the interface and the tests.
    int32_t BoundPc() const { return m_pc; }
    const std::map<int32_t, KTInventoryEntry>& Entries() const { return m_entries; }
    const uint8_t* Grid() const { return m_grid; }
    int32_t Hovered() const { return m_hovered; }
    int32_t Selected() const { return m_selected; }
    int32_t Candidate() const { return m_candidate; }
    bool IsTracking() const { return m_tracking != 0; }
    int32_t Redraws() const { return m_redraw; }
    const QFGeoVector2D& CellSize() const { return m_cell; }

private:
    KTElementActorPC* Pc() const;
    void Mark(int32_t object, int32_t x, int32_t y, uint8_t value);
    // The cell under a pointer for an object grabbed at the offset.
    void DropCell(const QFGeoPoint2D& position, const QFGeoVector2D& grabOffset, int32_t& cx,
                  int32_t& cy) const;
    // The stars of the portrait show the object (-1: none).
    void ShowStars(int32_t object);
    void Post(int32_t command, int32_t object);

    static int32_t s_itemsPicture;
    int32_t m_pc = -1;
    KTWidgetPortrait* m_portrait = nullptr;
    int32_t m_drawTarget = 0;
    bool m_registered = false;
    std::map<int32_t, KTInventoryEntry> m_entries;
    std::unique_ptr<QFFont> m_countFont;
    std::unique_ptr<QFFont> m_shadowFont;
    std::unique_ptr<QFPictureSurfaceCache> m_textCache;
    QFGeoVector2D m_cell{0, 0};
    // Column by column: cell (x, y) is byte x * Rows + y; 1 taken.
    uint8_t m_grid[Columns * Rows] = {};
    int32_t m_redraw = 0;
    uint8_t m_tracking = 0;
    QFGeoVector2D m_grabOffset{0, 0};
    int32_t m_dragPicture = 0;
    QFGeoPoint2D m_dragStart;
    int32_t m_hovered = -1;
    int32_t m_selected = -1;
    int32_t m_candidate = -1;
    int32_t m_pendingGun = -1;
    int32_t m_pendingAmmunition = -1;
};
