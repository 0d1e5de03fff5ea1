#pragma once
// A player of the menus for the whole program run in the test process: the keys, queued for the
// input thread's reader at the head of the menu loops' passes, a script of key taps (a press, a
// pass, a release, a pass) once for each page shown. The first start's popup takes the name "a"
// and the first difficulty; the first title plays (the column's first button), a later one
// quits (its last); the new game page chooses side 0. The pages a running mission opens over
// its interface (its popup texts and dialogues) are left to a pages reader.

#include <atomic>
#include <cstdint>
#include <vector>

#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/menus/KTMenuNewGame.h"
#include "game/menus/KTMenuPopup.h"
#include "game/menus/KTMenuTitle.h"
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

    std::atomic<int32_t> popups{0}, titles{0}, sides{0};
    const PagesReader& Pages() const { return m_reader; }

private:
    void Pass(KTMenuManager& manager)
    {
        const std::vector<KTMenuPage*>* list = manager.TopList();
        KTMenuPage* page = list && !list->empty() ? list->front() : nullptr;
        if (!dynamic_cast<KTMenuPopup*>(page) && !dynamic_cast<KTMenuTitle*>(page) &&
            !dynamic_cast<KTMenuNewGame*>(page)) {
            m_page = nullptr;
            m_reader.Read(manager);
            return;
        }
        if (page != m_page) {
            m_page = page;
            m_keys.clear();
            m_next = 0;
            // The popup: "a" and Return end the name's edit, Down focuses the first
            // difficulty, Return chooses it, Return confirms.
            if (dynamic_cast<KTMenuPopup*>(page)) {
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

    static constexpr uint32_t kRight = 205, kA = 30;
    PagesReader m_reader;
    KTMenuPage* m_page = nullptr;
    std::vector<uint32_t> m_keys;
    uint32_t m_next = 0;
};

}  // namespace testsupport
