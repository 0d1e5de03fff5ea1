/*
 * Moves one keyboard focus over two lists, items and targets, and turns key events into changes of
 * look and activations whose records are appended to the page's chain. HandleKeys drives it: a
 * pointer move answered by a control drops the item focus, then the arrows and Return are tried,
 * and only if they give no record are the shortcuts tried. Two cursors, -1 for none, hold the
 * state; the item keys do nothing while the target cursor is set. A shortcut key acts on its
 * release, and only if its press was noted in the list of pressed codes, which ClearItemFocus
 * empties.
 */
#include "game/ui/KTFocusManager.h"

#include <algorithm>

#include "QFLibNG/QFControl.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFKeyState.h"
#include "QFLibNG/QFUserInterface.h"
#include "game/ui/KTFocusItem.h"
#include "game/ui/KTFocusTarget.h"

namespace {

// A key held long enough to pulse moves the focus again, though the key table reports no change
// for a pulse.
bool AnyRepeatPulse(const QFKeyState& keys)
{
    // Both tests are needed: the key must be down now and its repeat must fire in this very
    // update. A key that is merely held gives false, so the focus does not run on between pulses.
    for (int32_t k = 0; k < QFKeyState::kKeys; ++k)
        if (keys.GetState(k) == QFKeyState::Down && keys.RepeatState(k) == QFKeyState::Pulse) return true;
    return false;
}

// The focus look, then the pressed look, off; in this order.
QFUIMessage* LooksOff(KTFocusItem& item)
{
    QFUIMessage* out = item.SetFocused(0);
    return KTFocusManager::AppendChain(out, item.SetHighlight(0));
}

}  // namespace

KTFocusManager::KTFocusManager(uint8_t layout) { SetLayout(layout); }

// Any value other than 1 gives the column. The four members hold KeyCode values, so
// HandleNavigation compares the result of ScanKeys with them and needs no knowledge of the layout.
void KTFocusManager::SetLayout(uint8_t layout)
{
    if (layout == 1) {
        m_previousItem = LeftKey;
        m_nextItem = RightKey;
        m_previousTarget = UpKey;
        m_nextTarget = DownKey;
    } else {
        m_previousItem = UpKey;
        m_nextItem = DownKey;
        m_previousTarget = LeftKey;
        m_nextTarget = RightKey;
    }
}

void KTFocusManager::AddItem(KTFocusItem* item, uint8_t navigable) { m_items.push_back({item, navigable}); }

void KTFocusManager::AddTarget(KTFocusTarget* target)
{
    // The list keeps the bare pointer, so a target has to outlive the manager's use of it. The
    // order of adding is the order in which PreviousTarget and NextTarget walk.
    m_targets.push_back(target);
    target->SetOwner(this);
}

void KTFocusManager::SetShortcut(KTFocusItem* item, uint16_t scanCode) { m_shortcuts[scanCode] = item; }

void KTFocusManager::AddPointerControl(QFControl* control) { m_pointerControls.push_back(control); }

KTFocusTarget* KTFocusManager::GetFocusedTarget()
{
    return m_targetCursor >= 0 ? m_targets[size_t(m_targetCursor)] : nullptr;
}

// Either chain may be null, and the result is the head to go on with. The walk serves two ends: it
// finds the tail and it looks for more among the records.
QFUIMessage* KTFocusManager::AppendChain(QFUIMessage* chain, QFUIMessage* more)
{
    if (!chain) return more;
    if (!more) return chain;
    QFUIMessage* tail = chain;
    for (QFUIMessage* m = chain; m; m = m->next) {
        // Without this test a chain A, B given B again would link B to itself, and each later walk
        // over it would never end.
        if (m == more) return chain;
        tail = m;
    }
    tail->next = more;
    return chain;
}

// With records A1, B1, A2 and source A, the first step moves the head to B1, B1 is then kept, and
// A2 is cut by giving B1 the link of A2. If every record matches, the result is null.
QFUIMessage* KTFocusManager::RemoveBySource(QFUIMessage* chain, const void* source)
{
    // The removed records keep their own links: one of them may head the chain that follows.
    QFUIMessage* head = chain;
    QFUIMessage* kept = nullptr;
    for (QFUIMessage* m = chain; m; m = m->next) {
        if (m->source != source) {
            kept = m;
            continue;
        }
        if (kept)
            kept->next = m->next;
        else
            head = m->next;
    }
    return head;
}

bool KTFocusManager::IsPointerControl(const void* source) const
{
    for (QFControl* control : m_pointerControls)
        if (static_cast<const void*>(control) == source) return true;
    return false;
}

// Compares the item, not the entry, so an item added twice holds the focus through either of its
// entries.
bool KTFocusManager::HoldsFocus(const KTFocusItem* item) const
{
    return m_itemCursor >= 0 && m_items[size_t(m_itemCursor)].item == item;
}

bool KTFocusManager::HasEntry(const KTFocusItem* item) const
{
    return std::any_of(m_items.begin(), m_items.end(), [item](const Entry& e) { return e.item == item; });
}

QFUIMessage* KTFocusManager::HandleKeys(QFUIMessage* chain, const QFPointerEvent& event, QFUserInterface* ui)
{
    // While a control holds the pointer it owns the input, keys included.
    if (!ui || ui->GetCapture()) return chain;
    m_ui = ui;

    // The position is stored only when a control answered. A pointer that crosses empty ground
    // therefore still counts as moved on the next event, and the item focus falls once it reaches
    // a control.
    if (event.position != m_lastPointer) {
        bool controlAnswered = false;
        // Widget records and records of the controls given to AddPointerControl do not count as an
        // answer; one record of another kind is enough.
        for (QFUIMessage* m = chain; m && !controlAnswered; m = m->next)
            controlAnswered = m->code != QFUIMessageCode::Widget && !IsPointerControl(m->source);
        if (controlAnswered) {
            ClearItemFocus();
            m_lastPointer = event.position;
        }
    }

    if (event.keys && (event.keys->AnyChanged() || AnyRepeatPulse(*event.keys))) {
        // Navigation goes first and shortcuts run only when it returned null, so a key that moved
        // the focus does not press a bound item in the same event.
        QFUIMessage* navigation = HandleNavigation(event);
        if (navigation) {
            // The focus moved by the keys: what the pointer said of the same control is stale.
            chain = RemoveBySource(chain, navigation->source);
            chain = AppendChain(chain, navigation);
        } else {
            chain = AppendChain(chain, HandleShortcuts(event));
        }
    }

    // Cleared on the way out, because GetUIRoot promises the interface only while this call runs.
    m_ui = nullptr;
    return chain;
}

// Shortcut keys still held are forgotten too, through ClearItemFocus, so their later release
// activates nothing.
QFUIMessage* KTFocusManager::ResetFocus()
{
    QFUIMessage* out = ClearTargetFocus();
    return AppendChain(out, ClearItemFocus());
}

// Gives one code per event: the lowest scan code that qualifies wins, even if several keys are
// down. The caller must have checked that event.keys is set.
int32_t KTFocusManager::ScanKeys(const QFPointerEvent& event)
{
    const QFKeyState& keys = *event.keys;
    for (int32_t k = 0; k < QFKeyState::kKeys; ++k) {
        const int32_t state = keys.GetState(k);
        if (state == QFKeyState::Down) {
            const int32_t repeat = keys.RepeatState(k);
            // NotHeld marks the fresh press and Pulse a repeat; in the other repeat states a held
            // key is passed over and the scan goes on.
            if (repeat != QFKeyState::NotHeld && repeat != QFKeyState::Pulse) continue;
            // The mask drops the high bit, so two codes 0x80 apart are read as the same key. Both
            // Enter keys, 0x1C and 0x9C, thus count as Return here, while the shortcuts compare
            // the full code.
            switch (ScanCodeToVirtualKey(uint32_t(k) & 0x7F)) {
                case QFVirtualKey::Left:
                    return LeftKey;
                case QFVirtualKey::Up:
                    return UpKey;
                case QFVirtualKey::Right:
                    return RightKey;
                case QFVirtualKey::Down:
                    return DownKey;
                case QFVirtualKey::Return:
                    // Only the fresh press counts: a pulse of a held Return must not give a second
                    // press.
                    if (repeat == QFKeyState::NotHeld) return ReturnPressed;
                    break;
                default:
                    break;
            }
        } else if (state == QFKeyState::Up && keys.Changed(k) &&
                   ScanCodeToVirtualKey(uint32_t(k) & 0x7F) == QFVirtualKey::Return) {
            // The update after the release, when the tap falls back to up.
            return ReturnReleased;
        }
    }
    return NoKey;
}

QFUIMessage* KTFocusManager::HandleNavigation(const QFPointerEvent& event)
{
    if (!m_navigationEnabled || m_items.empty()) return nullptr;
    const int32_t code = ScanKeys(event);
    if (code == NoKey) return nullptr;
    // A focused target takes the item keys itself.
    if (code == m_nextItem) {
        if (m_targetCursor >= 0) return nullptr;
        // Has to come before the move. With the pointer resting on entry 2 of five and nothing
        // focused, the sync puts the cursor on 2 and the move goes to 3; otherwise it would start
        // at entry 0.
        SyncWithPointer(event);
        return NextItem();
    }
    if (code == m_previousItem) {
        if (m_targetCursor >= 0) return nullptr;
        SyncWithPointer(event);
        return PreviousItem();
    }
    if (code == m_previousTarget) return PreviousTarget();
    if (code == m_nextTarget) return NextTarget();
    // Return lights the item on its press and activates it only here, on the release. If the focus
    // was dropped in between, the release does nothing.
    if (code == ReturnReleased) return m_itemCursor >= 0 ? ActivateFocused() : nullptr;
    if (code == ReturnPressed && m_itemCursor >= 0)
        return m_items[size_t(m_itemCursor)].item->SetHighlight(1);
    return nullptr;
}

// The caller must make sure that an item holds the focus, since the cursor is used as an index
// unchecked.
QFUIMessage* KTFocusManager::ActivateFocused()
{
    KTFocusItem* item = m_items[size_t(m_itemCursor)].item;
    QFUIMessage* out = LooksOff(*item);
    // Gone before the item acts: activating may close the page, which resets the focus.
    m_itemCursor = -1;
    return AppendChain(out, item->Activate());
}

QFUIMessage* KTFocusManager::HandleShortcuts(const QFPointerEvent& event)
{
    if (!m_shortcutsEnabled) return nullptr;
    const QFKeyState& keys = *event.keys;
    QFUIMessage* out = nullptr;
    for (int32_t k = 0; k < QFKeyState::kKeys; ++k) {
        const auto code = uint16_t(k);
        const int32_t state = keys.GetState(k);
        // A press only focuses and lights the item. It is passed over while an item or a target
        // already has the focus, so its release will not be found among the pressed codes either.
        if (state == QFKeyState::Down && keys.RepeatState(k) == QFKeyState::NotHeld) {
            if (m_itemCursor >= 0 || m_targetCursor >= 0) continue;
            const auto bound = m_shortcuts.find(code);
            if (bound == m_shortcuts.end() || !bound->second) continue;
            // Each code is kept once, so the single erase on release removes it completely.
            if (std::find(m_pressedShortcuts.begin(), m_pressedShortcuts.end(), code) ==
                m_pressedShortcuts.end())
                m_pressedShortcuts.push_back(code);
            out = AppendChain(out, FocusItem(bound->second));
            return AppendChain(out, bound->second->SetHighlight(1));
        }
        if (state != QFKeyState::Up || !keys.Changed(k)) continue;
        const auto pressed = std::find(m_pressedShortcuts.begin(), m_pressedShortcuts.end(), code);
        // A key that was down before the page saw its press is not among them.
        if (pressed == m_pressedShortcuts.end()) continue;
        // Erased before the item acts: Activate may lead to ResetFocus, which empties this list
        // and would leave the iterator dangling.
        m_pressedShortcuts.erase(pressed);
        const auto bound = m_shortcuts.find(code);
        KTFocusItem* item = bound == m_shortcuts.end() ? nullptr : bound->second;
        if (!item) continue;
        // If the focus has moved to another item since the press, neither branch applies and the
        // release is simply used up.
        if (HoldsFocus(item)) {
            out = AppendChain(out, ActivateFocused());
        } else if (m_itemCursor < 0 && !HasEntry(item)) {
            // An item that is not in the list cannot take the focus; its key still presses it.
            out = AppendChain(out, item->SetHighlight(0));
            out = AppendChain(out, item->Activate());
        }
    }
    return out;
}

// Looks at each entry at most once, wrapping at both ends. Adding count keeps the index from going
// negative: from 0 with step -1 and three entries, (0 - 1 + 3) % 3 gives 2. The caller must pass a
// start inside a list that is not empty.
QFUIMessage* KTFocusManager::MoveItem(int32_t start, int32_t step)
{
    const auto count = int32_t(m_items.size());
    QFUIMessage* out = nullptr;
    for (int32_t i = 0, index = start; i < count; ++i, index = (index + step + count) % count) {
        const Entry& entry = m_items[size_t(index)];
        QFControl* control = entry.item->GetControl();
        // Hidden items are tested at the moment of the move, so a page may show or hide its
        // controls without telling the manager.
        if (!entry.navigable || !control || !control->IsVisible()) continue;
        m_itemCursor = index;
        entry.item->SetOption(0);
        return AppendChain(out, entry.item->SetFocused(1));
    }
    return out;
}

QFUIMessage* KTFocusManager::NextItem()
{
    if (m_items.empty()) return nullptr;
    QFUIMessage* out = nullptr;
    int32_t start = 0;
    if (m_itemCursor >= 0) {
        KTFocusItem* item = m_items[size_t(m_itemCursor)].item;
        // The item that is left gets the hover mute, since the pointer may still rest on it.
        // MoveItem takes the mute off the item it lands on.
        item->SetOption(1);
        out = LooksOff(*item);
        // The walk starts behind the old item and so reaches it last; if it is the only one that
        // qualifies, it gets its focus back.
        start = (m_itemCursor + 1) % int32_t(m_items.size());
    }
    return AppendChain(out, MoveItem(start, 1));
}

QFUIMessage* KTFocusManager::PreviousItem()
{
    if (m_items.empty()) return nullptr;
    QFUIMessage* out = nullptr;
    int32_t start = int32_t(m_items.size()) - 1;
    if (m_itemCursor >= 0) {
        KTFocusItem* item = m_items[size_t(m_itemCursor)].item;
        item->SetOption(1);
        out = LooksOff(*item);
        // From entry 0 the start stays at the last entry, which makes the walk wrap.
        if (m_itemCursor > 0) start = m_itemCursor - 1;
    }
    return AppendChain(out, MoveItem(start, -1));
}

// The only way into the targets, and it enters at the last one. With three targets, repeated
// presses go to 2, 1, 0 and then stay at 0.
QFUIMessage* KTFocusManager::PreviousTarget()
{
    if (m_targets.empty()) return nullptr;
    if (m_targetCursor < 0) {
        QFUIMessage* out = ClearItemFocus();
        m_targetCursor = int32_t(m_targets.size()) - 1;
        return AppendChain(out, m_targets.back()->SetFocused(1));
    }
    if (m_targetCursor == 0) return nullptr;
    QFUIMessage* out = m_targets[size_t(m_targetCursor)]->SetFocused(0);
    --m_targetCursor;
    return AppendChain(out, m_targets[size_t(m_targetCursor)]->SetFocused(1));
}

QFUIMessage* KTFocusManager::NextTarget()
{
    // With no target focused this key does nothing; the targets are entered through
    // PreviousTarget.
    if (m_targets.empty() || m_targetCursor < 0) return nullptr;
    QFUIMessage* out = m_targets[size_t(m_targetCursor)]->SetFocused(0);
    ++m_targetCursor;
    // Past the last target the arrows move the items again.
    if (m_targetCursor >= int32_t(m_targets.size())) {
        m_targetCursor = -1;
        return out;
    }
    return AppendChain(out, m_targets[size_t(m_targetCursor)]->SetFocused(1));
}

// The first matching entry takes the cursor if the item was added twice. An item that is not in
// the list gets no focus, and the cursor does not change.
QFUIMessage* KTFocusManager::FocusItem(KTFocusItem* item)
{
    QFUIMessage* out = nullptr;
    if (m_itemCursor >= 0) {
        KTFocusItem* focused = m_items[size_t(m_itemCursor)].item;
        focused->SetOption(1);
        out = LooksOff(*focused);
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].item != item) continue;
        m_itemCursor = int32_t(i);
        item->SetOption(0);
        return AppendChain(out, item->SetFocused(1));
    }
    return out;
}

QFUIMessage* KTFocusManager::ClearItemFocus()
{
    // All items lose the hover mute, not just the focused one, because each item the keys left
    // earlier still carries it.
    for (const Entry& entry : m_items) entry.item->SetOption(0);
    QFUIMessage* out = nullptr;
    if (m_itemCursor >= 0) {
        KTFocusItem* item = m_items[size_t(m_itemCursor)].item;
        // The cursor is reset before the item is called, so a call back into the manager from
        // there already finds no item focused.
        m_itemCursor = -1;
        out = LooksOff(*item);
    }
    m_pressedShortcuts.clear();
    return out;
}

QFUIMessage* KTFocusManager::ClearTargetFocus()
{
    if (m_targetCursor < 0) return nullptr;
    KTFocusTarget* target = m_targets[size_t(m_targetCursor)];
    m_targetCursor = -1;
    return target->SetFocused(0);
}

void KTFocusManager::SyncWithPointer(const QFPointerEvent& event)
{
    // A focus the keys already hold wins over a resting pointer; otherwise each arrow press would
    // start again from the item under it.
    if (m_itemCursor >= 0) return;
    for (const Entry& entry : m_items) {
        if (!entry.item->HitTest(event)) continue;
        // Taken silently: the next move goes on from the item under the pointer.
        ClearItemFocus();
        FocusItem(entry.item);
        return;
    }
}
