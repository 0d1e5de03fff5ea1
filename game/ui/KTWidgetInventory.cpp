/*
 * Keeps the grid strip that shows what one player character carries: it lays the objects out in
 * cells, draws them with their counts and turns pointer input into game commands and drags. Bind
 * picks the character, and Refresh then brings the entries into line with that character's item
 * list. m_entries maps object ids to a flag and a cell while m_grid marks the occupied cells, so
 * the two have to change together. HandlePointer starts a drag and sets the entry to Pending;
 * AcceptDrop picks the cursor, and Drop carries out the move, merge, reload or hand-over.
 * Serialize writes and reads the same state.
 */
#include "game/ui/KTWidgetInventory.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFPictureSurfaceCache.h"
#include "QFLibNG/QFSoftBlit.h"
#include "QFLibNG/QFTextLayout.h"
#include "QFLibNG/QFUIPointer.h"
#include "game/app/KTArchive.h"
#include "game/app/KTCodes.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementObject.h"
#include "game/level/KTSectorLink.h"
#include "game/sprites/KTFontManager.h"
#include "game/ui/KTDragDropManager.h"
#include "game/ui/KTDragValue.h"
#include "game/ui/KTMenuDragItem.h"
#include "game/ui/KTUIRendererPictures.h"
#include "game/ui/KTWidgetPortrait.h"
#include "game/world/KTEngine.h"
#include "game/world/KTWorldPlayerControl.h"

namespace {

constexpr const char* kSource = "KTWidgetInventory";
constexpr const char* kSignature = "KTWidgetInventory::Serialize";

// The object profile's size class and its stack maximum (a gun's capacity).
int32_t SizeClass(const KTObjectProfile& p) { return p.frameSize; }
uint32_t StackMaximum(const KTObjectProfile& p) { return uint32_t(p.amount); }

// Between missions the objects and characters are the menus' own, made outside any world.
KTElementObject* ObjectById(int32_t id)
{
    KTEngine* world = KTEngine::Current();
    if (!world) return id >= 0 ? KTMenuObjects::Find(KTDragValue::FromElement(id)) : nullptr;
    // The id may name an element of another kind; the cast then gives null, which callers treat
    // like a missing object.
    return id >= 0 ? dynamic_cast<KTElementObject*>(world->FindById(id)) : nullptr;
}

const KTObjectProfile* ProfileOf(int32_t id)
{
    const KTElementObject* object = ObjectById(id);
    return object ? object->profile : nullptr;
}

KTElementActorPC* PcById(int32_t id)
{
    KTEngine* world = KTEngine::Current();
    if (!world) return id >= 0 ? KTMenuObjects::FindOwner(id) : nullptr;
    return id >= 0 ? dynamic_cast<KTElementActorPC*>(world->FindById(id)) : nullptr;
}

// A merged object leaves the world; the world owned it.
void Discard(KTEngine& world, KTWorldElement* object)
{
    // The removal has to come before the delete, since it still works on the object.
    world.RemoveElement(object, true, false);
    delete object;
}

// Rounds towards zero, not down: -0.5 gives 0. A point less than one cell left of or above the
// strip therefore maps to cell 0, and a box test is needed to keep it out.
int32_t Truncate(float value) { return static_cast<int32_t>(std::trunc(value)); }

bool Fail(QFFile& file)
{
    return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}

bool FailFor(const char* reason)
{
    return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", reason);
}

// The same call reads or writes depending on the file's mode, which lets one field list serve both
// directions. A negative result means failure.
template <class T>
bool Field(QFFile& file, T& value)
{
    return file.ReadWriteValue(value) >= 0;
}

// Where the count of an object of the span stands: the right edge, half a cell into its last
// row.
QFGeoPoint2D CountAnchor(const QFGeoPoint2D& at, int32_t w, int32_t h, const QFGeoVector2D& cell)
{
    // With cells of 40 by 30, a 2 by 2 object at (100, 50) gets its anchor at x = 100 + 80 = 180
    // and y = 50 + 30 + 15 = 95.
    return QFGeoPoint2D(at.x + float(w) * cell.x, at.y + float(h - 1) * cell.y + 0.5f * cell.y);
}

}  // namespace

// Shared by the strips: each Create overwrites it, and it stays -1 until the first one.
int32_t KTWidgetInventory::s_itemsPicture = -1;

KTWidgetInventory::KTWidgetInventory()
{
    m_textCache = std::make_unique<QFPictureSurfaceCache>(0);
    m_countFont = KTFontManager::Instance().GetFont(CountFont);
    m_shadowFont = KTFontManager::Instance().GetFont(ShadowFont);
    // The fonts come from the font manager, but the cache belongs to this widget. That is why the
    // destructor has to detach them again.
    if (m_countFont) m_countFont->Attach(m_textCache.get(), 0);
    if (m_shadowFont) m_shadowFont->Attach(m_textCache.get(), 0);
}

KTWidgetInventory::~KTWidgetInventory()
{
    // The drag manager was given this pointer, so it must be taken back before the widget goes
    // away.
    if (m_registered) KTDragDropManager::GetInstance()->RemoveDropTarget(this);
    // The destructor's body runs before m_textCache is destroyed, so the fonts let go of the cache
    // while it still exists.
    if (m_countFont) m_countFont->Detach();
    if (m_shadowFont) m_shadowFont->Detach();
}

void KTWidgetInventory::Create(const std::u16string& name, const QFGeoBoundingBox2D& box, int32_t id,
                               int32_t itemsPicture, float xspace, float yspace)
{
    QFControl::Create(name, box, id);
    s_itemsPicture = itemsPicture;
    m_cell = QFGeoVector2D(xspace, yspace);
}

KTElementActorPC* KTWidgetInventory::Pc() const { return PcById(m_pc); }

// Ties the strip to a character, or unties it on null. Entries of a former character are not
// cleared when another one is bound; Refresh drops those the new one does not carry.
void KTWidgetInventory::Bind(const KTElementActorPC* pc)
{
    m_pc = pc ? pc->ElementId() : -1;
    // The box keeps its top-left corner, and its size is derived from the cells, whatever box
    // Create was given. Hit tests and drawing both rely on this size.
    m_box.max = QFGeoPoint2D(m_box.min.x + Columns * m_cell.x, m_box.min.y + Rows * m_cell.y);
    m_box.valid = true;
    KTDragDropManager* drags = KTDragDropManager::GetInstance();
    if (pc) {
        // m_registered keeps a second Bind from adding the strip to the drop targets twice.
        if (!m_registered) drags->AddDropTarget(this);
        m_registered = true;
        return;
    }
    if (m_registered) drags->RemoveDropTarget(this);
    m_registered = false;
    Clear();
}

void KTWidgetInventory::Clear()
{
    m_entries.clear();
    std::fill(std::begin(m_grid), std::end(m_grid), uint8_t(0));
    m_hovered = m_selected = m_candidate = -1;
    m_pendingGun = m_pendingAmmunition = -1;
    m_tracking = 0;
}

// Gives the width and height in cells of a size class. An unknown class gets 0 by 0, which
// CanPlace refuses to put on cells, leaving a merge as its one way in.
void KTWidgetInventory::Span(int32_t sizeClass, int32_t& w, int32_t& h)
{
    switch (sizeClass) {
        case 1:
            w = 1, h = 1;
            return;
        case 2:
            w = 2, h = 1;
            return;
        case 3:
            w = 3, h = 1;
            return;
        case 4:
            w = 2, h = 2;
            return;
        default:
            w = 0, h = 0;
    }
}

// Writes the value into the cells an object covers: 1 takes them, 0 frees them. The grid is stored
// column by column, so the index is column * Rows + row. A size class 4 object at (1, 0) touches
// columns 1 and 2 in rows 0 and 1; cells outside the grid are skipped, and a negative position or
// an unknown object changes nothing.
void KTWidgetInventory::Mark(int32_t object, int32_t x, int32_t y, uint8_t value)
{
    const KTObjectProfile* profile = ProfileOf(object);
    if (!profile || x < 0 || y < 0) return;
    int32_t w, h;
    Span(SizeClass(*profile), w, h);
    for (int32_t i = x; i < x + w; ++i)
        for (int32_t j = y; j < y + h; ++j)
            if (i < Columns && j < Rows) m_grid[i * Rows + j] = value;
}

// Tells which objects form stacks, and so also which may merge in CanPlace. Guns are left out
// because their amount is a capacity, not a stack size; Update draws their count through a
// separate test.
bool KTWidgetInventory::ShowsCount(const KTObjectProfile& profile)
{
    return profile.type != KTObjectType::Gun && StackMaximum(profile) >= 2;
}

// Tests one cell as the object's top-left corner without changing anything. The code says how it
// would fit: CodeMerge for joining a stack, CodeCells otherwise, including when the answer is
// false.
bool KTWidgetInventory::CanPlace(int32_t object, int32_t x, int32_t y, uint32_t& code) const
{
    code = CodeCells;
    const KTElementObject* element = ObjectById(object);
    const KTObjectProfile* profile = element ? element->profile : nullptr;
    if (x < 0 || y < 0 || !profile) return false;
    if (ShowsCount(*profile)) {
        uint32_t sum = 0;
        for (const auto& [id, entry] : m_entries) {
            // A stack is matched by its top-left cell, not by the other cells it covers. The
            // object itself is skipped so that it cannot merge with itself, and so are entries
            // being dragged.
            if (id == object || entry.flag != Placed || entry.X() != x || entry.Y() != y) continue;
            const KTElementObject* other = ObjectById(id);
            if (!other || !other->profile || other->profile->type != profile->type ||
                other->profile->subtype != profile->subtype)
                continue;
            sum += uint32_t(other->count);
        }
        // The joined count must stay below the maximum: with a maximum of 10 and 6 in the stack, 3
        // more can join. When the merge fails, the cell test below still decides.
        if (sum != 0 && uint32_t(element->count) + sum < StackMaximum(*profile)) {
            code = CodeMerge;
            return true;
        }
    }
    int32_t w, h;
    Span(SizeClass(*profile), w, h);
    if (w == 0 || x + w > Columns || y + h > Rows) return false;
    for (int32_t i = x; i < x + w; ++i)
        for (int32_t j = y; j < y + h; ++j)
            if (m_grid[i * Rows + j] != 0) return false;
    return true;
}

// Searches row by row from the top, left to right, and takes the first cell CanPlace accepts. A
// free cell that comes before a matching stack therefore wins over the merge. Without dryRun the
// result is applied at once: the cells are marked or the counts joined. NoPlace in both
// coordinates means nothing fits.
KTWidgetInventory::Place KTWidgetInventory::FindPlace(int32_t object, bool dryRun)
{
    // An object being dragged still owns its cells, so its old place is the answer and nothing
    // needs to be marked.
    if (auto it = m_entries.find(object); it != m_entries.end() && it->second.flag == Pending)
        return Place{CodeCells, it->second.X(), it->second.Y()};
    const KTObjectProfile* profile = ProfileOf(object);
    int32_t w = 1, h = 1;
    if (profile) Span(SizeClass(*profile), w, h);
    // A class without cells can only merge: every cell is a candidate of a stack.
    const int32_t lastY = Rows - std::max(h, 1), lastX = Columns - std::max(w, 1);
    for (int32_t y = 0; y <= lastY; ++y) {
        for (int32_t x = 0; x <= lastX; ++x) {
            uint32_t code;
            if (!CanPlace(object, x, y, code)) continue;
            if (!dryRun) {
                if (code == CodeCells) {
                    Mark(object, x, y, 1);
                } else if (code == CodeMerge) {
                    // CanPlace has already accepted the object, so it and its profile exist here
                    // and need no further null test.
                    KTElementObject* moved = ObjectById(object);
                    for (const auto& [id, entry] : m_entries) {
                        if (entry.flag != Placed || entry.X() != x || entry.Y() != y) continue;
                        KTElementObject* stack = ObjectById(id);
                        if (!stack || !stack->profile || stack->profile->type != profile->type ||
                            stack->profile->subtype != profile->subtype)
                            continue;
                        stack->count += moved->count;
                        // The emptied object still exists. The caller has to take it out of the
                        // character's items, as Refresh does after a CodeMerge.
                        moved->count = 0;
                        break;
                    }
                }
            }
            return Place{code, x, y};
        }
    }
    return Place{CodeCells, NoPlace, NoPlace};
}

// Finds the object covering a cell, whichever of its cells is asked for. Entries being dragged are
// passed over, so their cells look empty here although m_grid still holds them.
int32_t KTWidgetInventory::ItemAtCell(int32_t x, int32_t y) const
{
    for (const auto& [id, entry] : m_entries) {
        if (entry.flag != Placed || entry.X() < 0 || entry.Y() < 0) continue;
        const KTObjectProfile* profile = ProfileOf(id);
        if (!profile) continue;
        int32_t w, h;
        Span(SizeClass(*profile), w, h);
        if (x >= entry.X() && x < entry.X() + w && y >= entry.Y() && y < entry.Y() + h) return id;
    }
    return -1;
}

// Turns a point into the object under it and the point's offset from that object's top-left
// corner. When nothing is found it returns -1 and leaves grabOffset as it was.
int32_t KTWidgetInventory::ItemAt(const QFGeoPoint2D& point, QFGeoVector2D& grabOffset) const
{
    // Until Create has set a cell size, dividing by it would be meaningless.
    if (m_cell.x <= 0 || m_cell.y <= 0) return -1;
    const int32_t x = Truncate((point.x - m_box.min.x) / m_cell.x);
    const int32_t y = Truncate((point.y - m_box.min.y) / m_cell.y);
    const int32_t found = ItemAtCell(x, y);
    if (found < 0) return -1;
    const KTInventoryEntry& entry = m_entries.at(found);
    grabOffset = point - QFGeoPoint2D(m_box.min.x + float(entry.X()) * m_cell.x,
                                      m_box.min.y + float(entry.Y()) * m_cell.y);
    return found;
}

// Brings the entries into line with what the character carries. Departed objects go first, so the
// cells they free can be used for new ones in the same pass. Objects that stay keep their cells
// and flags, so the layout does not jump about.
void KTWidgetInventory::Refresh()
{
    KTElementActorPC* pc = Pc();
    const KTStateHuman* record = pc ? pc->CharacterRecord() : nullptr;
    if (!record) return;
    const std::vector<int32_t> carried = record->GetItems();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (std::find(carried.begin(), carried.end(), it->first) != carried.end()) {
            ++it;
            continue;
        }
        Mark(it->first, it->second.X(), it->second.Y(), 0);
        it = m_entries.erase(it);
    }
    // Merged objects are collected and removed after the loop. They get no entry of their own,
    // because their count now sits in another stack.
    std::vector<int32_t> merged;
    for (int32_t id : carried) {
        if (m_entries.count(id)) continue;
        const Place place = FindPlace(id, false);
        if (place.code == CodeMerge) {
            merged.push_back(id);
            continue;
        }
        // The entry is stored even when FindPlace found no room; it then carries NoPlace as its
        // position. The place's code becomes the entry's flag.
        m_entries[id] = KTInventoryEntry{place.code, KTInventoryEntry::Pack(place.x, place.y)};
    }
    for (int32_t id : merged) {
        pc->RemoveInventoryObject(id, false);
        if (KTEngine* world = KTEngine::Current())
            if (KTWorldElement* object = world->FindById(id)) Discard(*world, object);
    }
}

// Maps an object to its picture number; a type or subtype without a picture falls back to 0. The
// callers multiply the result by 4, as each object has four looks in a row.
int32_t KTWidgetInventory::GetItemPictureIndex(const KTObjectProfile& profile)
{
    using S = KTObjectSubtype;
    const S s = profile.subtype;
    switch (profile.type) {
        case KTObjectType::Test:
            return 7;
        case KTObjectType::Gun:
            return s == S::Revolver     ? 3
                   : s == S::Shotgun    ? 15
                   : s == S::MachineGun ? 18
                   : s == S::Rifle      ? 19
                                        : 0;
        case KTObjectType::Ammo:
            return s == S::Revolver     ? 11
                   : s == S::Shotgun    ? 12
                   : s == S::MachineGun ? 13
                   : s == S::Rifle      ? 14
                                        : 0;
        case KTObjectType::Club:
            return s == S::Knuckle ? 9 : s == S::Bat ? 1 : s == S::Knife ? 5 : s == S::Blackjack ? 30 : 0;
        case KTObjectType::Stuff:
            switch (s) {
                case S::Chloroform:
                    return 2;
                case S::Handcuff:
                    return 8;
                case S::Rope:
                    return 16;
                case S::Bribe:
                    return 4;
                case S::Plaster:
                    return 0;
                case S::Glass:
                    return 10;
                default:
                    return 0;
            }
        case KTObjectType::Throwable:
            return s == S::ThrowKnife ? 6 : s == S::Grenade ? 7 : 0;
        case KTObjectType::Key: {
            // The keys follow one another in both the enum and the pictures: KeyA gives 20, and
            // the tenth key gives 29. The range test keeps other subtypes out of the neighbouring
            // pictures.
            const int32_t k = int32_t(s) - int32_t(S::KeyA);
            return k >= 0 && k < 10 ? 20 + k : 0;
        }
        case KTObjectType::KeyCode:
            return 17;
        case KTObjectType::Evidence:
            return s == S::Document ? 31 : s == S::Book ? 32 : 0;
        default:
            return 0;
    }
}

// Picks one of the object's four looks: 0 hovered, 1 selected, 2 being dragged or its character
// not selected, 3 normal. The tests run in order of priority, so a selected object under the
// pointer keeps look 1. A shotgun has picture 15, so its looks are 60 to 63.
int32_t KTWidgetInventory::GetItemState(int32_t object, uint32_t flag) const
{
    const KTObjectProfile* profile = ProfileOf(object);
    const int32_t base = profile ? 4 * GetItemPictureIndex(*profile) : 0;
    if (flag == Pending) return base + 2;
    if (object == m_selected) return base + 1;
    if (object == m_hovered) return base + 0;
    if (KTEngine* world = KTEngine::Current()) {
        const std::vector<int32_t>& selection = world->Selection();
        // Without a bound character, having anything selected in the world is enough to avoid look
        // 2.
        const bool selected = m_pc >= 0
                                  ? std::find(selection.begin(), selection.end(), m_pc) != selection.end()
                                  : !selection.empty();
        if (!selected) return base + 2;
    }
    return base + 3;
}

int32_t KTWidgetInventory::GetItemSurface(const KTObjectProfile& profile)
{
    // Look 3 is the normal one, the same GetItemState falls back to.
    return ktui::StatePicture(s_itemsPicture, 4 * GetItemPictureIndex(profile) + 3);
}

void KTWidgetInventory::Update()
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    const KTElementActorPC* pc = Pc();
    if (!draw || !pc) return;
    const int32_t side = pc->GetSide();
    for (const auto& [id, entry] : m_entries) {
        const KTElementObject* object = ObjectById(id);
        const KTObjectProfile* profile = object ? object->profile : nullptr;
        if (!profile || entry.flag > Pending) continue;
        // A negative cell position is drawn in the first column or row instead of outside the
        // strip.
        const QFGeoPoint2D at(m_box.min.x + float(std::max(entry.X(), 0)) * m_cell.x,
                              m_box.min.y + float(std::max(entry.Y(), 0)) * m_cell.y);
        const int32_t surface = ktui::StatePicture(s_itemsPicture, GetItemState(id, entry.flag));
        const QFGeoVector2D size = ktui::PictureSize(surface);
        if (surface != 0) {
            const QFGeoBoundingBox2D box = ktui::BoxAt(at, size);
            draw->BlitSoftware(surface, nullptr, m_drawTarget, &box, ShadowColour, ShadowStrength,
                               QFBLIT_COLORKEY);
        }
        // Side 0 is judged by the mafia flag, the other sides by the police flag. This only adds
        // the mark to the picture; it does not stop the object from being used.
        const bool usable = side == 0 ? profile->mafiaSide != 0 : profile->policeSide != 0;
        if (!usable) {
            const int32_t mark = ktui::StatePicture(ForbiddenMark, 0);
            if (mark != 0) {
                const QFGeoVector2D markSize = ktui::PictureSize(mark);
                const QFGeoPoint2D corner(at.x + (size.x - markSize.x) / 2, at.y + (size.y - markSize.y) / 2);
                const QFGeoBoundingBox2D box = ktui::BoxAt(corner, markSize);
                draw->BlitSoftware(mark, nullptr, m_drawTarget, &box, ShadowColour, ShadowStrength,
                                   QFBLIT_COLORKEY);
            }
        }
        if (ShowsCount(*profile) || profile->type == KTObjectType::Gun) {
            // A bribe's count is shown in tens of dollars by appending text: a count of 5 reads
            // "50$".
            const std::string text =
                std::to_string(object->count) + (profile->subtype == KTObjectSubtype::Bribe ? "0$" : "");
            const std::u16string wide(text.begin(), text.end());
            int32_t w, h;
            Span(SizeClass(*profile), w, h);
            const QFGeoPoint2D anchor = CountAnchor(at, std::max(w, 1), std::max(h, 1), m_cell);
            QFTextLayout layout;
            // The shadow is laid out first, and the count then goes one pixel up and left, so that
            // the shadow shows at its lower right.
            if (m_shadowFont) layout.Layout(*m_shadowFont, wide, anchor, QFTextLayout::Right);
            if (m_countFont)
                layout.Layout(*m_countFont, wide, QFGeoPoint2D(anchor.x - 1, anchor.y - 1),
                              QFTextLayout::Right);
        }
    }
}

void KTWidgetInventory::ShowStars(int32_t object)
{
    if (m_portrait) m_portrait->UpdateSkillGauge(ProfileOf(object));
}

// Works out which object is under the pointer and which one the portrait's skill gauge shows: the
// dragged object during a drag, else the hovered one, else the selected one. It also overwrites
// m_grabOffset when it finds an object, which matters to HandlePointer.
void KTWidgetInventory::UpdateHover(const QFGeoPoint2D& point)
{
    const int32_t before = m_hovered;
    if (!IsVisible()) {
        ShowStars(-1);
    } else if (!m_box.ContainsHalfOpen(point)) {
        m_hovered = -1;
        ShowStars(m_selected);
    } else {
        m_hovered = ItemAt(point, m_grabOffset);
        KTDragDropManager* drags = KTDragDropManager::GetInstance();
        if (drags->IsDragging())
            ShowStars(KTDragValue::ToElement(drags->GetObject()));
        else
            ShowStars(m_hovered >= 0 ? m_hovered : m_selected);
    }
    // Two redraws are asked for; CollectDraw counts them down and returns nothing once they are
    // used up.
    if (m_hovered != before) m_redraw = 2;
}

QFDrawRecord* KTWidgetInventory::CollectDraw(uint32_t)
{
    KTDragDropManager* drags = KTDragDropManager::GetInstance();
    // During a drag the hover follows the drag manager's pointer position, so it stays current
    // even if this control gets no pointer event.
    if (drags->IsDragging()) UpdateHover(drags->GetPointerPosition());
    if (m_redraw == 0) return nullptr;
    --m_redraw;
    m_drawRecord = QFDrawRecord{QFDrawStatus::Draw, m_box, this, nullptr};
    return &m_drawRecord;
}

void KTWidgetInventory::SetVisible(bool visible)
{
    QFControl::SetVisible(visible);
    KTDragDropManager* drags = KTDragDropManager::GetInstance();
    // The pointer may not have moved, so the hover and the gauge are brought up to date here
    // instead of waiting for the next event.
    UpdateHover(drags->GetPointerPosition());
}

// Sends a command on behalf of the bound character. An object of -1 means the command has no
// object; outside a world no object is passed either.
void KTWidgetInventory::Post(int32_t command, int32_t object)
{
    KTMessenger* bus = KTMessenger::GetInstance();
    KTElementActorPC* pc = Pc();
    if (!bus) return;
    KTEngine* world = KTEngine::Current();
    KTWorldElement* element = world && object >= 0 ? world->FindById(object) : nullptr;
    KTMessageData message(static_cast<ElementCommand>(command), pc, 0,
                          element ? element->AsElement() : nullptr);
    bus->Dispatch(message);
}

// Updates the hover, watches for the start of a drag and then turns clicks into commands. Outside
// the box it returns null after the hover update, so the event is left unanswered.
QFUIMessage* KTWidgetInventory::HandlePointer(const QFPointerEvent& event)
{
    UpdateHover(event.position);
    if (!m_box.ContainsHalfOpen(event.position)) return nullptr;
    KTDragDropManager* drags = KTDragDropManager::GetInstance();
    if ((event.edges & QFUIPointer::LeftHeld) && !drags->IsDragging()) {
        // The first held event over an object remembers the object, the point and its current
        // look. Over an empty cell tracking stays off, so the next held event tries again.
        if (!m_tracking) {
            m_candidate = m_hovered;
            if (m_candidate >= 0) {
                m_tracking = 1;
                m_dragStart = event.position;
                m_dragPicture = ktui::StatePicture(s_itemsPicture, GetItemState(m_candidate, Placed));
            }
        } else {
            const QFGeoVector2D moved = event.position - m_dragStart;
            // Both sides are squared, which spares a square root. Below this distance the press
            // still counts as a click.
            if (moved.x * moved.x + moved.y * moved.y >= DragDistance * DragDistance) {
                // UpdateHover has just set the grab offset for the current point. It is worked out
                // again from the point of the press, so the picture hangs where it was taken hold
                // of.
                ItemAt(m_dragStart, m_grabOffset);
                m_tracking = 0;
                const int32_t candidate = m_candidate;
                drags->BeginDrag(this, KTDragValue::FromElement(candidate), KTDragValue::FromElement(m_pc),
                                 m_grabOffset, m_dragPicture);
                // Pending keeps the object's cells reserved while it is away, so Refresh cannot
                // give them to something else and FindPlace can return it there.
                if (auto it = m_entries.find(candidate); it != m_entries.end()) it->second.flag = Pending;
                m_hovered = m_selected = m_candidate = -1;
                Refresh();
            }
        }
    }
    const KTElementActorPC* pc = Pc();
    // Read after the drag code, which may have cleared m_hovered; a drag that has just begun
    // therefore leaves no object for the clicks below.
    const KTObjectProfile* hovered = ProfileOf(m_hovered);
    if (event.edges & QFUIPointer::LeftClick) {
        m_tracking = 0;
        if (!hovered) {
            Post(int32_t(ElementCommand::SelectAloneWithVoice), -1);
        } else {
            // The character is selected before the object is used. A gun of an already highlighted
            // character skips this step, and the use command is sent alone.
            if (hovered->type != KTObjectType::Gun || !pc || !pc->IsHighlighted())
                Post(int32_t(ElementCommand::SelectAloneWithVoice), -1);
            Post(int32_t(ElementCommand::UseObject), m_hovered);
        }
    }
    if (event.edges & QFUIPointer::LeftDoubleClick) {
        m_tracking = 0;
        if (hovered && hovered->type == KTObjectType::Gun)
            Post(int32_t(ElementCommand::UseObjectForced), m_hovered);
    }
    if (event.edges & QFUIPointer::RightClick) {
        m_tracking = 0;
        if (!hovered)
            Post(int32_t(ElementCommand::Deselect), -1);
        else
            Post(int32_t(ElementCommand::PutAwayHeld), m_hovered);
    }
    m_message = QFUIMessage{QFUIMessageCode::PointerOver, this, 0, nullptr};
    return &m_message;
}

// Finds the cell where the dragged object's top-left corner would land. With cells 40 wide, a
// pointer 130 from the left edge is in column 3; a grab offset of 50 means the second column of
// the object was held, so the result is 3 - 1 = 2. It may lie outside the grid, which CanPlace
// checks.
void KTWidgetInventory::DropCell(const QFGeoPoint2D& position, const QFGeoVector2D& grabOffset, int32_t& cx,
                                 int32_t& cy) const
{
    cx = cy = NoPlace;
    if (m_cell.x <= 0 || m_cell.y <= 0) return;
    cx = Truncate((position.x - m_box.min.x) / m_cell.x) - Truncate(grabOffset.x / m_cell.x);
    cy = Truncate((position.y - m_box.min.y) / m_cell.y) - Truncate(grabOffset.y / m_cell.y);
}

// Tells whether ammunition dropped on a cell can load the gun there. It applies to the bound
// character's own ammunition, and the gun must have the same subtype and be below its capacity.
// The cursor is set in either case: over a gun it shows the accepted or refused picture for the
// ammunition's subtype, elsewhere the plain pointer.
bool KTWidgetInventory::CanReload(int32_t object, int32_t actor, int32_t cx, int32_t cy,
                                  uint16_t& cursor) const
{
    cursor = CursorId::Pointer;
    const KTObjectProfile* ammunition = ProfileOf(object);
    if (actor != m_pc || m_pc < 0 || !ammunition || ammunition->type != KTObjectType::Ammo) return false;
    const int32_t gunId = ItemAtCell(cx, cy);
    const KTElementObject* gun = ObjectById(gunId);
    if (!gun || !gun->profile || gun->profile->type != KTObjectType::Gun) return false;
    const bool ok =
        gun->profile->subtype == ammunition->subtype && uint32_t(gun->count) < StackMaximum(*gun->profile);
    switch (ammunition->subtype) {
        case KTObjectSubtype::Revolver:
            cursor = ok ? CursorId::ReloadRevolver : CursorId::ReloadRevolverRefused;
            break;
        case KTObjectSubtype::Shotgun:
            cursor = ok ? CursorId::ReloadShotgun : CursorId::ReloadShotgunRefused;
            break;
        case KTObjectSubtype::MachineGun:
            cursor = ok ? CursorId::ReloadMachineGun : CursorId::ReloadMachineGunRefused;
            break;
        case KTObjectSubtype::Rifle:
            cursor = ok ? CursorId::ReloadRifle : CursorId::ReloadRifleRefused;
            break;
        default:
            break;
    }
    return ok;
}

// Answers whether a drop here would be taken and picks the cursor. The payload names the character
// the object comes from: another character means a hand-over, the bound one a move or a reload.
// Outside the box the cursor is left untouched.
bool KTWidgetInventory::AcceptDrop(const QFGeoPoint2D& position, uint64_t objectValue, uint64_t payload,
                                   const QFGeoVector2D& grabOffset, uint16_t& cursor)
{
    const int32_t object = KTDragValue::ToElement(objectValue);
    if (object < 0) {
        cursor = CursorId::NoPending;
        return false;
    }
    if (!m_box.ContainsHalfOpen(position)) return false;
    const int32_t actor = KTDragValue::ToElement(payload);
    if (actor >= 0 && actor != m_pc) {
        // In the menus the card pages take the hand-over: the objects live in no world here.
        KTEngine* world = KTEngine::Current();
        if (!world) {
            cursor = CursorId::GiveTo;
            return true;
        }
        // A dry run, because this is only a question: nothing may be marked or merged before the
        // drop.
        const Place place = FindPlace(object, true);
        if (place.x != NoPlace) {
            KTWorldElement* giver = world->FindById(actor);
            KTWorldElement* receiver = world->FindById(m_pc);
            KTWorldElement* thing = world->FindById(object);
            if (giver && receiver && thing) {
                KTWorldPlayerControl& control = KTWorldPlayerControl::Get();
                const QFVector3 a = control.Position3D(*giver), b = control.Position3D(*receiver);
                const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
                const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
                // The two must be close enough or within the giver's throwing range for this
                // object, and neither may stand in a sector with the corner flag.
                if ((distance < HandOverDistance || distance < control.ThrowRange(*giver, *thing)) &&
                    !HasCornerFlag(giver->GetCurrentSector()) &&
                    !HasCornerFlag(receiver->GetCurrentSector())) {
                    // The receiver already turns to the giver while the drop is being judged, not
                    // once it happens.
                    receiver->FaceTowards(a);
                    cursor = CursorId::GiveTo;
                    return true;
                }
            }
        }
        cursor = CursorId::GiveRefused;
        return false;
    }
    int32_t cx, cy;
    DropCell(position, grabOffset, cx, cy);
    uint32_t code;
    if (CanPlace(object, cx, cy, code)) {
        cursor = CursorId::StripPlace;
        return true;
    }
    return CanReload(object, actor, cx, cy, cursor);
}

// Carries out a drop in three stages: decide the place, take the object from its old cells, then
// merge or enter it. The place is decided first because FindPlace needs the Pending entry that the
// second stage erases.
void KTWidgetInventory::Drop(const QFGeoPoint2D& position, uint64_t objectValue, uint64_t payload,
                             const QFGeoVector2D& grabOffset)
{
    const int32_t object = KTDragValue::ToElement(objectValue);
    const int32_t actor = KTDragValue::ToElement(payload);
    KTElementActorPC* pc = Pc();
    KTElementObject* element = ObjectById(object);
    if (!pc || !element) return;
    int32_t cx, cy;
    DropCell(position, grabOffset, cx, cy);
    Place place;
    uint32_t code;
    uint16_t cursor;
    // The object's own old cells still count as taken here. A two-cell object shifted by one cell
    // overlaps itself, so it is refused and goes back through FindPlace below.
    if (m_box.ContainsHalfOpen(position) && CanPlace(object, cx, cy, code)) {
        place = Place{code, cx, cy};
    } else if (CanReload(object, actor, cx, cy, cursor)) {
        // The pair is stored before the command is posted, so that it is ready to be collected
        // with TakePendingReload.
        m_pendingGun = ItemAtCell(cx, cy);
        m_pendingAmmunition = object;
        // The ammunition is not placed on the gun. If its entry is still Pending, this gives back
        // the cells it was dragged from.
        place = FindPlace(object, true);
        place.code = CodeReload;
        Post(int32_t(ElementCommand::UseFromStrip), -1);
    } else {
        place = FindPlace(object, true);
    }
    // A hand-over is ordered in the world and leaves this strip alone. The object appears here
    // once the character carries it and Refresh finds it.
    if (actor >= 0 && actor != m_pc) {
        KTEngine* world = KTEngine::Current();
        KTWorldElement* giver = world ? world->FindById(actor) : nullptr;
        KTWorldElement* receiver = world ? world->FindById(m_pc) : nullptr;
        if (giver && receiver) world->OrderUseObjectOn(*giver, *receiver, *element);
        return;
    }
    if (actor == m_pc) {
        // Taken out first so that a move inside the strip frees its old cells.
        if (auto it = m_entries.find(object); it != m_entries.end()) {
            Mark(object, it->second.X(), it->second.Y(), 0);
            m_entries.erase(it);
        }
        pc->RemoveInventoryObject(object, false);
    }
    if (place.code == CodeMerge) {
        for (const auto& [id, entry] : m_entries) {
            if (entry.flag != Placed || entry.X() != place.x || entry.Y() != place.y) continue;
            KTElementObject* stack = ObjectById(id);
            if (!stack || !stack->profile || stack->profile->type != element->profile->type ||
                stack->profile->subtype != element->profile->subtype)
                continue;
            stack->count += element->count;
            element->count = 0;
            break;
        }
        // The merged object is gone: nothing below may read it.
        if (KTEngine* world = KTEngine::Current()) Discard(*world, element);
    } else {
        // A move inside the strip also passes here: the object was removed from the character
        // above and is now added again, with a new entry and cells.
        pc->AddInventoryObject(object, false);
        m_entries[object] = KTInventoryEntry{place.code, KTInventoryEntry::Pack(place.x, place.y)};
        Mark(object, place.x, place.y, 1);
    }
    Post(int32_t(ElementCommand::SelectAloneWithVoice), -1);
}

// Says whether the strip has a place for the object, on cells or in a stack, without changing
// anything.
bool KTWidgetInventory::HasItemFor(int32_t object) { return FindPlace(object, true).x != NoPlace; }

// A negative id clears the selection. An object the character does not carry leaves the former
// selection in place.
void KTWidgetInventory::SelectItem(int32_t object)
{
    const KTElementActorPC* pc = Pc();
    if (object < 0) {
        m_selected = -1;
    } else if (pc && pc->HasInventoryObject(object)) {
        m_selected = object;
    }
    m_redraw = 2;
}

// Puts a dragged object back into normal use: its cells were kept, so changing the flag is enough
// for ItemAtCell and merges to see it again.
void KTWidgetInventory::ResetItemFlag(int32_t object)
{
    if (auto it = m_entries.find(object); it != m_entries.end() && it->second.flag == Pending) {
        it->second.flag = Placed;
        m_redraw = 2;
    }
}

// Hands over the pair stored by Drop and forgets it, so one reload cannot be collected twice. It
// returns false when none is waiting.
bool KTWidgetInventory::TakePendingReload(int32_t& gun, int32_t& ammunition)
{
    gun = m_pendingGun;
    ammunition = m_pendingAmmunition;
    m_pendingGun = m_pendingAmmunition = -1;
    return gun >= 0;
}

// Writes or reads the grid, the entry count, the entries and three object references, in that
// order. The reading half must follow the writing half field by field. The bound character is not
// stored, and reading needs the world's objects to exist already, since ids are looked up at once.
bool KTWidgetInventory::Serialize(QFFile& file)
{
    SerializeClassSignature(file, kSignature);
    if (file.ReadWrite(m_grid, sizeof m_grid) < 0) return Fail(file);
    if (!file.IsReading()) {
        uint32_t n = uint32_t(m_entries.size());
        if (!Field(file, n)) return Fail(file);
        for (auto& [id, entry] : m_entries) {
            int32_t ref = id;
            if (!Field(file, ref) || !Field(file, entry.flag) || !Field(file, entry.position))
                return Fail(file);
        }
        int32_t refs[3] = {m_selected, m_hovered, m_candidate};
        for (int32_t& ref : refs)
            if (!Field(file, ref)) return Fail(file);
        return true;
    }
    // The file is outside input: the count is checked against what is left, and every id must
    // name an object of the world before the strip keeps it.
    m_entries.clear();
    m_pendingGun = m_pendingAmmunition = -1;
    // The grid has been read by now, so a failure clears the whole strip; otherwise marked cells
    // would remain without entries.
    auto failed = [&](bool reason) {
        Clear();
        return reason;
    };
    uint32_t n = 0;
    if (!Field(file, n)) return failed(Fail(file));
    constexpr uint32_t kEntryBytes = 12, kTailBytes = 12;
    const uint32_t left = file.Size() > file.Position() ? file.Size() - file.Position() : 0;
    // The count is compared by division, because n * 12 could wrap around in 32 bits. With 60
    // bytes left, 12 are kept for the three references and (60 - 12) / 12 = 4 entries are allowed.
    // Testing the tail first keeps the subtraction from going below zero.
    if (left < kTailBytes || n > (left - kTailBytes) / kEntryBytes)
        return failed(FailFor("an entry count beyond the file"));
    for (uint32_t i = 0; i < n; ++i) {
        int32_t ref = -1;
        KTInventoryEntry entry;
        if (!Field(file, ref) || !Field(file, entry.flag) || !Field(file, entry.position))
            return failed(Fail(file));
        if (!ObjectById(ref)) return failed(FailFor("an entry naming no object"));
        m_entries[ref] = entry;
    }
    int32_t refs[3] = {-1, -1, -1};
    for (int32_t& ref : refs) {
        if (!Field(file, ref)) return failed(Fail(file));
        // -1 is a valid reference here: it stands for nothing selected, hovered or pressed.
        if (ref != -1 && !ObjectById(ref)) return failed(FailFor("a reference naming no object"));
    }
    // The members are set once the three references have been read and checked, in the order the
    // writing half uses.
    m_selected = refs[0];
    m_hovered = refs[1];
    m_candidate = refs[2];
    return true;
}
