/*
 * Steps, caps, saves and draws text for the mission's titbits. The constructor publishes the
 * manager as the current one, and the titbits reach the canvas, fonts and sounds through it. The
 * list owns raw pointers: titbits enter by AddTitbit and leave by Remove, which deletes them.
 * Update makes three passes in a fixed order, first dropping finished splinters while counting the
 * rest, then trimming to the cap, then stepping what is left.
 */
#include <algorithm>
#include <string>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFPictureSurfaceCache.h"
#include "QFLibNG/QFTextLayout.h"
#include "game/level/KTLevelSprite.h"
#include "game/level/KTSector.h"
#include "game/sprites/KTCurrentTitbits.h"
#include "game/sprites/KTFontManager.h"
#include "game/sprites/KTSprite.h"
#include "game/sprites/KTSpriteWorld.h"
#include "game/sprites/KTTitbit.h"

namespace {

constexpr const char* kSource = "KTtitbit";
KTTitbitManager* g_titbits = nullptr;

// The sectors carry no linked object of their own: a sector reports no active link once it has
// been switched off, and what follows an element standing there goes with it.
bool HasNoLink(const KTSector* sector) { return sector && sector->active == 0; }

// A negative element, a missing world or an element without a sprite gives false, so such a titbit
// is kept.
bool StandsUnlinked(const KTTitbit& titbit)
{
    KTSpriteWorld* world = KTSpriteWorld::Current();
    const KTSprite* sprite =
        world && titbit.Element() >= 0 ? world->ElementSprite(titbit.Element()) : nullptr;
    return sprite && HasNoLink(sprite->placement.sector);
}

// The titbits' texts are 8-bit characters.
std::u16string Wide(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    // Read as unsigned, so that byte 0xE9 becomes 0x00E9; a signed char would be sign-extended to
    // 0xFFE9.
    for (unsigned char c : text) out.push_back(c);
    return out;
}

// Draws nothing: the canvas of a manager made without a draw manager.
class NoCanvas final : public KTLevelCanvas {
public:
    // The same -1 a titbit's surface starts with.
    int32_t CreateSurface(uint16_t, uint16_t) override { return -1; }
    bool DeleteSurface(int32_t) override { return false; }
    bool BlitSoftware(int32_t, const QFGeoBoundingBox2D&, int32_t, const QFGeoBoundingBox2D&, uint16_t,
                      uint16_t, uint32_t) override
    {
        return false;
    }
    bool AlphaBlit(int32_t, const QFGeoBoundingBox2D&, int32_t, const QFGeoBoundingBox2D&, int32_t,
                   uint32_t) override
    {
        return false;
    }
    bool BlitTranslucent(int32_t, const QFGeoBoundingBox2D&, int32_t, const QFGeoBoundingBox2D&, uint16_t,
                         uint32_t) override
    {
        return false;
    }
};

}  // namespace

KTTitbitManager* KTTitbitManager::Current() { return g_titbits; }
void KTSetCurrentTitbits(KTTitbitManager* manager) { g_titbits = manager; }

KTTitbitManager::KTTitbitManager(KTLevelCanvas* canvas) : m_canvas(canvas)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!m_canvas) {
        if (draw)
            m_ownCanvas = std::make_unique<KTDrawManagerCanvas>(*draw);
        else
            m_ownCanvas = std::make_unique<NoCanvas>();
        m_canvas = m_ownCanvas.get();
    }
    KTFontManager& fonts = KTFontManager::Instance();
    m_textFont = fonts.GetFont(FontName);
    m_shadowFont = fonts.GetFont(FontName);
    if (draw) {
        m_pictures = std::make_unique<QFPictureSurfaceCache>(0);
        // Both fonts draw through the one cache, which must therefore outlive their attachment;
        // the destructor detaches them before freeing it.
        for (QFFont* font : {m_textFont.get(), m_shadowFont.get()})
            if (font) font->Attach(m_pictures.get(), 0);
    }
    g_titbits = this;
}

KTTitbitManager::~KTTitbitManager()
{
    // Must come while the canvas still exists, as each titbit deletes its surface on the way out.
    DeleteAll();
    for (QFFont* font : {m_textFont.get(), m_shadowFont.get()})
        if (font) font->Detach();
    m_textFont.reset();
    m_shadowFont.reset();
    m_pictures.reset();
    // A manager made later has already taken the place and keeps it.
    if (g_titbits == this) g_titbits = nullptr;
}

void KTTitbitManager::AddTitbit(KTTitbit* titbit)
{
    // Without a world the titbit is owned and stepped, but enters no display list.
    m_titbits.push_back(titbit);
    if (KTSpriteWorld* world = KTSpriteWorld::Current()) world->AddToDisplayList(titbit);
}

void KTTitbitManager::Remove(size_t index)
{
    KTTitbit* titbit = m_titbits[index];
    // Taken out before the delete, so the list holds no dangling pointer while the destructor
    // runs.
    m_titbits.erase(m_titbits.begin() + static_cast<std::ptrdiff_t>(index));
    delete titbit;
}

void KTTitbitManager::DeleteAll()
{
    while (!m_titbits.empty()) Remove(m_titbits.size() - 1);
}

void KTTitbitManager::Update()
{
    // Faded out or gone with their element's sector; the rest counted.
    size_t counted = 0;
    // The index advances only past a titbit that stays, because Remove shifts the next one into
    // its place.
    for (size_t i = 0; i < m_titbits.size();) {
        KTTitbit& titbit = *m_titbits[i];
        // Grenades, blood and rising numbers neither count towards the cap nor end here; only
        // their own Hourglass ends them.
        if (!KTTitbit::IsSplinterClass(titbit.Type())) {
            ++i;
        } else if (titbit.UpdateDisplayState() == 0 || StandsUnlinked(titbit)) {
            Remove(i);
        } else {
            ++counted;
            ++i;
        }
    }
    // The oldest go first.
    for (size_t i = 0; counted > MaxSplinters && i < m_titbits.size();) {
        // The list is in creation order, so walking from the front finds the oldest. With 33
        // counted, the first three splinters go and any blood between them is stepped over.
        if (KTTitbit::IsSplinterClass(m_titbits[i]->Type())) {
            Remove(i);
            --counted;
        } else {
            ++i;
        }
    }
    // Runs last, so a surplus splinter is not stepped again before it goes. The size is read anew
    // each round, so a titbit appended during a step is reached in the same pass.
    for (size_t i = 0; i < m_titbits.size();) {
        if (m_titbits[i]->Hourglass())
            ++i;
        else
            Remove(i);
    }
}

bool KTTitbitManager::SerializeList(QFFile& file)
{
    const auto failed = [&file]() {
        return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    };
    if (!file.IsReading()) {
        uint32_t count = static_cast<uint32_t>(m_titbits.size());
        if (file.ReadWriteValue(count) != 0) return failed();
        for (KTTitbit* titbit : m_titbits) {
            // Written ahead of the record because reading needs the type to create the titbit
            // before it can load itself.
            uint32_t type = static_cast<uint32_t>(titbit->Type());
            if (file.ReadWriteValue(type) != 0) return failed();
            if (!titbit->Serialize(file)) return false;
        }
        return true;
    }
    DeleteAll();
    uint32_t count = 0;
    if (file.ReadWriteValue(count) != 0) return failed();
    // Every titbit takes at least its type: a count the file cannot hold is refused before any
    // titbit is made.
    const uint64_t left = file.Size() > file.Position() ? file.Size() - file.Position() : 0;
    // Widened to 64 bits, as a count of 0x40000001 times 4 would wrap to 4 in 32 bits. With 12
    // bytes left, a count of 3 passes and 4 is refused.
    if (uint64_t{count} * sizeof(uint32_t) > left)
        return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s",
                           "more titbits than the file holds");
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t type = 0;
        if (file.ReadWriteValue(type) != 0) return failed();
        // Create already adds the titbit to the manager, so nothing is appended here. The element
        // -1 is a placeholder until the record brings the saved id. On a failure the titbits made
        // so far stay in the list, still owned.
        KTTitbit* titbit = KTTitbit::Create(static_cast<int32_t>(type), -1);
        if (!titbit || !titbit->Serialize(file)) return false;
    }
    return true;
}

void KTTitbitManager::DrawText(const std::string& text, const QFGeoBoundingBox2D& box, uint32_t flags,
                               bool shadow)
{
    const std::u16string wide = Wide(text);
    QFTextLayout layout;
    const auto draw = [&](QFFont* font, const QFGeoBoundingBox2D& at) {
        if (font && font->IsLoaded() && font->Target()) layout.Wrap(*font, wide, at, flags, 0);
    };
    // Drawn first, so that the text covers it.
    if (shadow) draw(m_shadowFont.get(), box.Offset(QFGeoVector2D(1, 1)));
    draw(m_textFont.get(), box);
}

float KTTitbitManager::GetTextHeight(const std::string& text, const QFGeoBoundingBox2D& box, uint32_t flags)
{
    // Needs only a loaded font, not a target as DrawText does, since the text is measured here.
    if (!m_textFont || !m_textFont->IsLoaded()) return 0;
    QFTextLayout layout;
    layout.SetOption(1);
    layout.Wrap(*m_textFont, Wide(text), box, flags, 0);
    // The extent the wrap left in the layout, not the height of the box passed in.
    return layout.Box().max.y - layout.Box().min.y;
}

int32_t KTTitbitManager::GetTextExtent(const std::string& text)
{
    return m_textFont ? m_textFont->TextExtent(Wide(text)) : 0;
}

int32_t KTTitbitManager::GetFontHeight() { return m_textFont ? m_textFont->Height() : 0; }
