#pragma once
// The short briefings given during a mission: the ids of the mission's one-line objectives in
// an active and an inactive list, each with its state, drawn as a column of lines on the diary
// page and saved with the running mission.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "game/app/KTShortBriefings.h"
#include "game/data/KTBriefingPage.h"

class KTShortBriefingList : public KTShortBriefings {
public:
    enum State : int32_t {
        kDone = 0,
        kOpen = 1,
        kMarked = 2,  // acknowledging never changes it
    };
    // The side's standing line, which has no text of the mission's own.
    static constexpr int32_t kStandingLine = -1;
    static constexpr int32_t kStandingLineSide0 = 475;
    static constexpr int32_t kStandingLineSide1 = 474;
    static constexpr uint32_t kValuePicture = 298;
    static constexpr float kIndent = 25.0f;
    static constexpr float kLineGap = 3.0f;
    static constexpr int32_t kTextLayout = 4;
    // Most entries an archive may declare for one list.
    static constexpr int32_t kMaxEntries = 65536;

    struct Entry {
        int32_t id;
        int32_t state;
        bool operator==(const Entry&) const = default;
    };

    // With fill, every briefing of the current mission resource as an open active entry.
    explicit KTShortBriefingList(bool fill = false);
    // The widgets must have been destroyed before, while their page still exists.
    ~KTShortBriefingList() override;
    KTShortBriefingList(const KTShortBriefingList&) = delete;
    KTShortBriefingList& operator=(const KTShortBriefingList&) = delete;

    // Nothing when the id is in either list already.
    void Add(int32_t id, bool active, bool marked) override;
    bool Contains(int32_t id) const;
    // The entry's state becomes done unless it is marked; false when neither list has the id.
    bool Acknowledge(int32_t id) override;
    // The line of the current mission resource, or "Invalid short briefing ID...".
    static std::u16string GetText(int32_t id);

    // One button and one value control per entry, the active list first, from the box down;
    // the box ends where the column ends.
    void Draw(KTBriefingPage& page, QFGeoBoundingBox2D& box);
    void DestroyWidgets();

    bool Serialize(QFFile& file) override;

    const std::vector<Entry>& GetActive() const { return m_active; }
    const std::vector<Entry>& GetInactive() const { return m_inactive; }

private:
    void DrawList(KTBriefingPage& page, const std::vector<Entry>& list, QFGeoBoundingBox2D& box);
    static bool SerializeList(QFFile& file, std::vector<Entry>& list);

    std::vector<Entry> m_active;
    std::vector<Entry> m_inactive;
    std::vector<std::unique_ptr<KTBriefingPage::Control>> m_widgets;
    KTBriefingPage* m_page = nullptr;
};
