/*
 * Keeps two lists of briefing ids, each id with a state, and turns them into widgets and archive
 * records. Add searches both lists before it appends, so it never puts an id in twice. Draw runs
 * the active list and then the inactive one through DrawList, which moves one shared box down line
 * by line and keeps the widgets it makes. DestroyWidgets takes them off the page again, so it must
 * run while that page exists.
 */
#include "game/data/KTShortBriefingList.h"

#include <algorithm>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTArchive.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTMissionResources.h"

namespace {

using Entry = KTShortBriefingList::Entry;

Entry* Find(std::vector<Entry>& list, int32_t id)
{
    auto it = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.id == id; });
    return it == list.end() ? nullptr : &*it;
}

bool Failed(QFFile& file)
{
    return ReportError(false, "KTShortBriefings", __LINE__, "Serialize failed reason is %s",
                       file.ErrorText().c_str());
}

}  // namespace

KTShortBriefingList::KTShortBriefingList(bool fill)
{
    KTMissionResources::Description mission;
    KTMissionResources* resources = KTMissionResources::Get();
    // Without a resource manager or a current mission the lists stay empty; a briefingCount of 3
    // gives the open active entries 0, 1 and 2.
    if (!fill || !resources || !resources->GetCurrentMission(mission)) return;
    for (int32_t id = 0; id < mission.briefingCount; ++id) Add(id, true, false);
}

KTShortBriefingList::~KTShortBriefingList() = default;

void KTShortBriefingList::Add(int32_t id, bool active, bool marked)
{
    // An id that stands in the inactive list is therefore not moved to the active one by a second
    // call.
    if (Contains(id)) return;
    (active ? m_active : m_inactive).push_back(Entry{id, marked ? kMarked : kOpen});
}

bool KTShortBriefingList::Contains(int32_t id) const
{
    auto has = [&](const std::vector<Entry>& list) {
        return std::any_of(list.begin(), list.end(), [&](const Entry& e) { return e.id == id; });
    };
    return has(m_active) || has(m_inactive);
}

bool KTShortBriefingList::Acknowledge(int32_t id)
{
    Entry* entry = Find(m_active, id);
    if (!entry) entry = Find(m_inactive, id);
    if (!entry) return false;
    if (entry->state != kMarked) entry->state = kDone;
    return true;
}

std::u16string KTShortBriefingList::GetText(int32_t id)
{
    KTMissionResources::Description mission;
    QFResourceManager* resources = QFResourceManager::GetInstance();
    std::u16string text;
    KTMissionResources* missions = KTMissionResources::Get();
    // The id is tested before the cast, since -1 would turn into 4294967295 as a uint32_t.
    if (id >= 0 && resources && missions && missions->GetCurrentMission(mission) &&
        resources->GetText(mission.textTable, uint32_t(id), text))
        return text;
    return u"Invalid short briefing ID...";
}

void KTShortBriefingList::Draw(KTBriefingPage& page, QFGeoBoundingBox2D& box)
{
    DrawList(page, m_active, box);
    DrawList(page, m_inactive, box);
}

void KTShortBriefingList::DrawList(KTBriefingPage& page, const std::vector<Entry>& list,
                                   QFGeoBoundingBox2D& box)
{
    const KTBriefingPage::Font* active = page.GetFont("ActiveShortBriefing");
    const KTBriefingPage::Font* inactive = page.GetFont("InactiveShortBriefing");
    m_page = &page;
    const KTCampaign* campaign = KTCampaign::GetInstance();
    const int32_t side = campaign ? campaign->GetSide() : 0;
    for (const Entry& entry : list) {
        // Open and marked entries share the active font, so the font follows the entry's state and
        // not the list it stands in.
        const KTBriefingPage::Font* font = entry.state != kDone ? active : inactive;
        const std::u16string text = entry.id == kStandingLine
                                        ? GetMenuText(side == 0 ? kStandingLineSide0 : kStandingLineSide1)
                                        : GetText(entry.id);
        QFGeoBoundingBox2D lineBox = box;
        lineBox.min.x += kIndent;
        std::unique_ptr<KTBriefingPage::TextButton> button = page.CreateTextButton(text, lineBox);
        button->SetFont(font);
        button->SetLayout(kTextLayout);
        // The font and the layout are set before measuring, and the box is then cut to the
        // measured height.
        const float height = button->MeasureTextHeight();
        lineBox.max.y = lineBox.min.y + height;
        button->SetBox(lineBox);
        m_widgets.push_back(std::move(button));
        page.AddChild(*m_widgets.back());

        std::unique_ptr<KTBriefingPage::ValueControl> value = page.CreateValueControl(kValuePicture);
        const float fontHeight = font ? font->GetHeight() : 0.0f;
        // Centred on the font height, not on the whole text: a font height of 20 and a control
        // height of 12 put the control 4 below the top of the line.
        value->MoveTo(QFGeoPoint2D(box.min.x, box.min.y + (fontHeight - value->GetHeight()) / 2));
        value->SetValue(entry.state);
        m_widgets.push_back(std::move(value));
        page.AddChild(*m_widgets.back());

        // The caller's box itself changes, so the next entry, and the inactive list after the
        // active one, starts below this line.
        box.min.y += height + kLineGap;
        box.valid = true;
    }
}

void KTShortBriefingList::DestroyWidgets()
{
    // Each widget leaves the page before clear destroys it, so that the page does not keep a child
    // that is gone.
    for (auto& widget : m_widgets)
        if (m_page) m_page->RemoveChild(*widget);
    m_widgets.clear();
    m_page = nullptr;
}

bool KTShortBriefingList::SerializeList(QFFile& file, std::vector<Entry>& list)
{
    int32_t count = int32_t(list.size());
    if (file.ReadWriteValue(count) < 0) return Failed(file);
    if (!file.IsReading()) {
        for (Entry& entry : list)
            if (file.ReadWriteValue(entry.id) < 0 || file.ReadWriteValue(entry.state) < 0)
                return Failed(file);
        return true;
    }
    // Cleared before the count is checked, so a refused count leaves an empty list and not the old
    // entries.
    list.clear();
    if (count < 0 || count > kMaxEntries)
        return ReportError(false, "KTShortBriefings", __LINE__,
                           "A list of %d short briefings, outside 0 to %d", count, kMaxEntries);
    for (int32_t i = 0; i < count; ++i) {
        Entry entry{0, 0};
        if (file.ReadWriteValue(entry.id) < 0 || file.ReadWriteValue(entry.state) < 0) return Failed(file);
        list.push_back(entry);
    }
    return true;
}

bool KTShortBriefingList::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTShortBriefings");
    // A list that could not be read or written fails the whole record, so a savegame that
    // breaks here is not taken for a good one.
    return SerializeList(file, m_active) && SerializeList(file, m_inactive);
}
