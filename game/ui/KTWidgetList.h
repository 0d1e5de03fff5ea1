#pragma once
// The lists of the key-configuration page: the menus' scrolling list over the two-column row
// renderer, each row a key of the caller's beside its text ("left|right", drawn as the left part
// and " : " in one column and the right part in another), with the list box's keys, focus and
// sounds; the keys can be switched off while the list has the focus, so that a capture can take
// every key.

#include <cstdint>
#include <string>

#include "QFLibNG/QFRenderedControl.h"
#include "game/ui/KTMenuListControl.h"
#include "game/ui/KTMenuListKeys.h"
#include "game/ui/KTUIRendererTwoColumnList.h"

// As the menus' list base, over the two-column renderer: nothing it drew is ever taken as up to
// date.
class KTWidgetListBase : public QFRenderedControl<KTUIRendererTwoColumnList> {
public:
    ~KTWidgetListBase() override;
    int32_t GetState() override { return QFUIRenderer::NoState; }
    QFDrawStatus CompareDrawn(int32_t) override { return QFDrawStatus::ClearAndDraw; }
};

struct KTWidgetListRow {
    std::u16string key;
    std::u16string text;
    int32_t lines = 0;
    int32_t flags = 0;
};

class KTWidgetList : public KTMenuListControl<KTWidgetListRow, KTWidgetListBase> {
public:
    ~KTWidgetList() override;
    // The new row's index; as the other lists' entries, it draws nothing again.
    uint16_t AddRow(const std::u16string& text, const std::u16string& key, int32_t flags);
    // False for a row past the last. The row keeps its measured lines; the list is drawn again.
    bool SetRowText(uint16_t row, const std::u16string& text);
    // Callers pass an existing row.
    const std::u16string& GetRowKey(uint16_t row) { return EntryAt(row).key; }
    const std::u16string& GetRowText(uint16_t row) { return EntryAt(row).text; }

protected:
    bool DrawEntry(const KTWidgetListRow& row, uint32_t flags) override
    {
        return m_renderer.DrawTwoColumnRow(row.text, static_cast<uint32_t>(row.lines), flags);
    }
};

class KTWidgetMenuList : public KTMenuListKeys<KTWidgetList> {
public:
    ~KTWidgetMenuList() override;
    // Off: Down, Up and Return do nothing even with the focus; the pointer still works.
    void SetKeysEnabled(bool enabled) { m_keysEnabled = enabled ? 1 : 0; }
    bool KeysEnabled() const { return m_keysEnabled != 0; }

protected:
    bool TakesKeys() const override { return m_focused != 0 && m_keysEnabled != 0; }

    uint8_t m_keysEnabled = 1;
};
