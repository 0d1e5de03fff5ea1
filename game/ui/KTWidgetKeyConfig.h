#pragma once
// The key-configuration page's list: sixteen rows, one per game action, "action|key" drawn as the
// action's name and the bound key's name. A click on the selected row (or Return released while
// the list has the focus) captures a key for it: the row shows no key name, its key in the set
// becomes 0, and the page's keyboard navigation and the list's own keys are off, so that every
// key, arrows and Return too, reaches the capture. The lowest key that goes down is taken: a
// reserved one is refused (the row shows the reserved text and the capture goes on), any other is
// bound, taken from the row that had it, and ends the capture. Moving the selection away ends it
// too, giving the row its old key back when none was taken. Code 9 reports each key taken.

#include <cstdint>
#include <string>

#include "game/app/KTKeyConfig.h"
#include "game/ui/KTWidgetList.h"

class KTWidgetKeyConfig : public KTWidgetMenuList {
public:
    static constexpr uint16_t kNone = 0xFFFF;
    // Menu texts: the first action's name (the others follow), the name of no key, the text of
    // a reserved key.
    static constexpr int32_t kFirstActionText = 73;
    static constexpr int32_t kNoKeyText = 155;
    static constexpr int32_t kReservedText = 156;

    KTWidgetKeyConfig();
    ~KTWidgetKeyConfig() override;

    // Not owned. A set other than the shown one is shown from its first row; a capture running
    // gives its old key back to the set it was taken from.
    void SetKeySet(KTKeyConfig* keySet);
    KTKeyConfig* GetKeySet() const { return m_keySet; }
    // The rows anew from the set (after it was loaded or reset); a capture running ends without
    // giving back its old key, which belonged to the set before.
    void Refill();
    // A capture running ends as if the selection had moved away: a row still without a key gets
    // its old one back.
    void CancelCapture();
    void SetRowKeyName(uint16_t row, const std::u16string& keyName);
    // Always true: a key without a text of its own is named by the character it types, or not
    // at all.
    static bool GetKeyName(uint16_t keyCode, std::u16string& name);
    static bool IsKeyReserved(uint16_t keyCode);

    QFUIMessage* HandlePointer(const QFPointerEvent& event) override;

    bool IsChanged() const { return m_changed; }
    bool IsCapturing() const { return m_captureRow != kNone; }
    uint16_t CaptureRow() const { return m_captureRow; }

private:
    void SetNavigation(uint8_t enabled);
    void EndCapture();
    std::u16string KeyName(uint16_t keyCode) const;

    KTKeyConfig* m_keySet = nullptr;
    bool m_changed = false;
    uint16_t m_captureKey = kNone;
    uint16_t m_captureRow = kNone;
    bool m_ignoreReturn = false;
    QFUIMessage m_captureMessage;
};
