#pragma once
// A player of the menus for the whole program run in the test process: the keys, queued for the
// input thread's reader at the head of the menu loops' passes, a script of key taps (a press, a
// pass, a release, a pass) once for each page shown. The first start's popup takes the name "a"
// and the first difficulty; the first title plays (the column's first button), a later one
// quits (its last); the new game page chooses side 0; the campaign map chooses its first place
// button; mission preparation starts the mission (start pressed, the question answered with
// Return). The pages a running mission opens over
// its interface (its popup texts and dialogues) are left to a pages reader.

#include <atomic>
#include <cstdint>
#include <vector>

#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/menus/KTMenuMap.h"
#include "game/menus/KTMenuMissionPrep.h"
#include "game/menus/KTMenuNewGame.h"
#include "game/menus/KTMenuPopup.h"
#include "game/menus/KTMenuTitle.h"
#include "game/menus/KTMessageBox.h"
#include "game/ui/KTMenuManager.h"
#include "support/ProgramRoad.h"

namespace testsupport {

class MenuPlayer {
public:
    // The reader's hook, installed first, gives way to the player's.
    MenuPlayer()
    {
        KTMenuManager::SetPassHook([this](KTMenuManager& manager) { Pass(manager); });
    }
    ~MenuPlayer() { KTMenuManager::SetPassHook(nullptr); }

    std::atomic<int32_t> popups{0}, titles{0}, sides{0}, maps{0}, preparations{0};
    const PagesReader& Pages() const { return m_reader; }

private:
    void Pass(KTMenuManager& manager)
    {
        const std::vector<KTMenuPage*>* list = manager.TopList();
        KTMenuPage* page = list && !list->empty() ? list->front() : nullptr;
        if (auto* prep = dynamic_cast<KTMenuMissionPrep*>(page)) {
            StartMission(*prep);
            return;
        }
        if (auto* map = dynamic_cast<KTMenuMap*>(page)) {
            ChoosePlace(*map);
            return;
        }
        const bool startQuestion = m_preparing && dynamic_cast<KTMessageBox*>(page);
        if (!startQuestion && !dynamic_cast<KTMenuPopup*>(page) && !dynamic_cast<KTMenuTitle*>(page) &&
            !dynamic_cast<KTMenuNewGame*>(page)) {
            m_page = nullptr;
            m_reader.Read(manager);
            return;
        }
        if (page != m_page) {
            m_page = page;
            if (!startQuestion) m_prep = nullptr;
            m_map = nullptr;
            m_keys.clear();
            m_next = 0;
            // The popup: "a" and Return end the name's edit, Down focuses the first
            // difficulty, Return chooses it, Return confirms.
            if (startQuestion) {
                m_keys = {QFScanCode::Return};
            } else if (dynamic_cast<KTMenuPopup*>(page)) {
                ++popups;
                m_keys = {kA, QFScanCode::Return, QFScanCode::Down, QFScanCode::Return, QFScanCode::Return};
            } else if (dynamic_cast<KTMenuTitle*>(page)) {
                // The first time play (the column's first), then quit (its last).
                m_keys = {++titles == 1 ? QFScanCode::Down : QFScanCode::Up, QFScanCode::Return};
            } else if (dynamic_cast<KTMenuNewGame*>(page)) {
                ++sides;
                m_keys = {kRight, QFScanCode::Return};
            }
        }
        // Ten passes for the page to settle, then a tap every fourth pass.
        const uint32_t at = m_next++;
        if (at < 10 || (at - 10) / 4 >= m_keys.size()) return;
        const uint32_t phase = (at - 10) % 4;
        if (phase != 0 && phase != 2) return;
        QFInputRecord record;
        record.offset = m_keys[(at - 10) / 4];
        record.data = phase == 0 ? 0x80 : 0;
        if (QFThreadedInput* input = QFThreadedInput::GetInstance())
            input->QueueEvent(QFInputEvent::Keyboard, record);
    }

    // Once the page has settled, start as a click on it: latched, then pressed; the question
    // that opens is answered inside the press.
    void StartMission(KTMenuMissionPrep& prep)
    {
        if (&prep != m_prep) {
            m_prep = &prep;
            m_prepPasses = 0;
        }
        if (m_prepPasses++ != 10) return;
        ++preparations;
        for (int32_t i = 0; i < KTMenuMissionPrep::kButtons; ++i)
            prep.ButtonAt(i).SetFocused(i == KTMenuMissionPrep::Start);
        QFUIMessage press;
        press.code = QFUIMessageCode::Activated;
        press.source = &prep.ButtonAt(KTMenuMissionPrep::Start);
        m_preparing = true;
        prep.OnMessage(press);
        m_preparing = false;
    }

    // Once the map has settled, its first place button in place order is pressed; preparation
    // runs inside the press.
    void ChoosePlace(KTMenuMap& map)
    {
        if (&map != m_map) {
            m_map = &map;
            m_mapPasses = 0;
        }
        if (m_mapPasses++ != 10) return;
        for (int32_t place = 0; place < KTMenuMap::kPlaces; ++place) {
            KTMenuMarkerButton* button = map.PlaceButton(place);
            if (!button) continue;
            ++maps;
            QFUIMessage press;
            press.code = QFUIMessageCode::Activated;
            press.source = button;
            map.OnMessage(press);
            return;
        }
    }

    static constexpr uint32_t kRight = 205, kA = 30;
    bool m_preparing = false;
    // The preparation page and the map being played (a later one may reuse its address once a
    // title or a side choice came in between) and their passes.
    KTMenuPage* m_prep = nullptr;
    uint32_t m_prepPasses = 0;
    KTMenuPage* m_map = nullptr;
    uint32_t m_mapPasses = 0;
    PagesReader m_reader;
    KTMenuPage* m_page = nullptr;
    std::vector<uint32_t> m_keys;
    uint32_t m_next = 0;
};

}  // namespace testsupport
