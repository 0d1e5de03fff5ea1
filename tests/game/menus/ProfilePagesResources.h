#pragma once
// The plain pictures that the tests of the title, the player profiles page and the savegame
// list give their resource files: a button in its four looks, the edit field's six pieces, the
// message box, and the new-profile popup's buttons, difficulty choices and words.

#include <cstdint>
#include <string>
#include <vector>

#include "game/menus/KTMenuPopup.h"
#include "game/menus/KTMessageBox.h"
#include "game/ui/KTWidgetEditField.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"

namespace profilepages {

inline fixtures::Picture565 Plain(uint16_t w, uint16_t h, uint16_t colour)
{
    return {w, h, std::vector<uint16_t>(size_t(w) * h, colour)};
}

inline std::string PlainRecord(uint16_t w, uint16_t h, uint16_t colour)
{
    return fixtures::PictureRecord(Plain(w, h, colour), 0);
}

// 96 x 32 in four greys (disabled, normal, lit, pressed).
inline std::vector<std::string> ButtonLooks()
{
    std::vector<std::string> looks;
    for (uint16_t colour : {0x4208, 0x8410, 0xC618, 0x2104}) looks.push_back(PlainRecord(96, 32, colour));
    return looks;
}

// The edit field, its pieces that wide and 30 high, and the 2-pixel cursor in white; with the
// message box's picture.
inline void AddFieldAndBox(fixtures::ResFileBuilder& res, uint16_t width)
{
    std::vector<std::string> field;
    for (uint16_t colour : {0x1000, 0x2000, 0x3000, 0x4000, 0x5000, 0xFFFF})
        field.push_back(PlainRecord(colour == 0xFFFF ? 2 : width, 30, colour));
    res.PictureList(KTWidgetEditField::kResource, 0, field)
        .Picture(KTMessageBox::kPicture, 0, PlainRecord(400, 200, 0x0010));
}

// The popup's confirm and cancel buttons, its three difficulty choices, the field and the box;
// the texts get the difficulties' names (38 to 40) and the empty name's (64).
inline void AddPopup(fixtures::ResFileBuilder& res, std::vector<std::u16string>& texts)
{
    res.States("BTTN", KTMenuPopup::kConfirmPicture, 0, 0b1111, ButtonLooks())
        .States("BTTN", KTMenuPopup::kCancelPicture, 0, 0b1111, ButtonLooks());
    AddFieldAndBox(res, 300);
    std::vector<std::string> toggle;
    for (int i = 0; i < 8; ++i) toggle.push_back(PlainRecord(40, 40, uint16_t(0x0100 * i)));
    for (int32_t i = 0; i < KTMenuPopup::kChoices; ++i)
        res.PictureList(uint32_t(KTMenuPopup::kFirstChoicePicture + i), 0, toggle);
    texts[38] = u"Easy";
    texts[39] = u"Normal";
    texts[40] = u"Hard";
    texts[64] = u"Nameless";
}

}  // namespace profilepages
