#pragma once
// The keyboard focus of a menu page: the arrow keys move it over the page's items (buttons) and
// targets (lists, edit fields that then take the keys themselves), Return activates the focused
// item, and shortcut keys press a bound item. The pointer stays in charge: moving it over a
// control drops the item focus. Works inside the page's input handling on the chain its
// controls produced for the event. Owns none of its items, targets or controls. Main thread
// only.

#include <cstdint>
#include <map>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFPointerEvent.h"
#include "QFLibNG/QFUIMessage.h"

class KTFocusItem;
class KTFocusTarget;
class QFControl;
class QFUserInterface;

class KTFocusManager {
public:
    // What the key scan gives.
    enum KeyCode : int32_t {
        NoKey = 0,
        LeftKey = 1,
        UpKey = 2,
        RightKey = 3,
        DownKey = 4,
        ReturnPressed = 5,
        ReturnReleased = 6,
    };

    explicit KTFocusManager(uint8_t layout);
    KTFocusManager(const KTFocusManager&) = delete;
    KTFocusManager& operator=(const KTFocusManager&) = delete;

    // 1: the items form a row (left and right move them, up and down the targets); 0: a column.
    void SetLayout(uint8_t layout);
    // Only navigable entries are reached by the arrows; an item added twice has two entries.
    void AddItem(KTFocusItem* item, uint8_t navigable);
    void AddTarget(KTFocusTarget* target);
    // A full DirectInput scan code (keypad Enter is a key of its own); a later item for the same
    // code replaces the earlier one.
    void SetShortcut(KTFocusItem* item, uint16_t scanCode);
    // A control whose pointer records do not take the focus away.
    void AddPointerControl(QFControl* control);
    void SetNavigationEnabled(uint8_t enabled) { m_navigationEnabled = enabled; }
    uint8_t IsNavigationEnabled() const { return m_navigationEnabled; }
    void SetShortcutsEnabled(uint8_t enabled) { m_shortcutsEnabled = enabled; }
    KTFocusTarget* GetFocusedTarget();
    // The interface handed to the HandleKeys that runs now; null outside it.
    QFUserInterface* GetUIRoot() const { return m_ui; }

    // The page controls' chain for the event, with the manager's own records added.
    QFUIMessage* HandleKeys(QFUIMessage* chain, const QFPointerEvent& event, QFUserInterface* ui);
    // Neither a target nor an item keeps the focus: the target's records, then the items'.
    QFUIMessage* ResetFocus();

    // The index of the entry that holds the item focus, in the order of AddItem; -1 for none.
    int32_t FocusedEntry() const { return m_itemCursor; }

    // Links more after chain, unless more is one of chain's records already.
    static QFUIMessage* AppendChain(QFUIMessage* chain, QFUIMessage* more);
    // Unlinks every record of the source.
    static QFUIMessage* RemoveBySource(QFUIMessage* chain, const void* source);

private:
    struct Entry {
        KTFocusItem* item;
        uint8_t navigable;
    };

    int32_t ScanKeys(const QFPointerEvent& event);
    QFUIMessage* HandleNavigation(const QFPointerEvent& event);
    QFUIMessage* HandleShortcuts(const QFPointerEvent& event);
    QFUIMessage* NextItem();
    QFUIMessage* PreviousItem();
    // The walk of both: step +1 or -1 from the first entry to look at.
    QFUIMessage* MoveItem(int32_t start, int32_t step);
    QFUIMessage* NextTarget();
    QFUIMessage* PreviousTarget();
    QFUIMessage* FocusItem(KTFocusItem* item);
    QFUIMessage* ClearItemFocus();
    QFUIMessage* ClearTargetFocus();
    void SyncWithPointer(const QFPointerEvent& event);
    // The focused item's SetFocused (0), SetHighlight (0) and Activate; no item keeps the focus.
    QFUIMessage* ActivateFocused();
    bool HoldsFocus(const KTFocusItem* item) const;
    bool HasEntry(const KTFocusItem* item) const;
    bool IsPointerControl(const void* source) const;

    int32_t m_previousItem = UpKey;
    int32_t m_nextItem = DownKey;
    int32_t m_previousTarget = LeftKey;
    int32_t m_nextTarget = RightKey;
    std::vector<Entry> m_items;
    std::vector<KTFocusTarget*> m_targets;
    std::vector<QFControl*> m_pointerControls;
    int32_t m_itemCursor = -1;
    int32_t m_targetCursor = -1;
    uint8_t m_navigationEnabled = 1;
    uint8_t m_shortcutsEnabled = 1;
    std::map<uint16_t, KTFocusItem*> m_shortcuts;
    std::vector<uint16_t> m_pressedShortcuts;
    QFGeoPoint2D m_lastPointer{-1, -1};
    QFUserInterface* m_ui = nullptr;
};
