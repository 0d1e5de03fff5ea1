/*
 * Packs a character's code into a 32-bit key for the shared portrait table.
 */
#include "game/ui/KTCharacterPortraits.h"

#include <cctype>

uint32_t KTCharacterTag(const std::string& name)
{
    if (name.size() == 4) {
        std::string upper;
        for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper == "NONE") return 0;
    }
    uint32_t tag = 0;
    // "DEF" gives 0x00464544, its first letter lowest. Case is kept, so "def" is another key.
    for (size_t i = 0; i < 4 && i < name.size(); ++i)
        tag |= uint32_t(static_cast<unsigned char>(name[i])) << (8 * i);
    return tag;
}

std::map<uint32_t, KTCharacterPortrait>& KTCharacterPortraits()
{
    // Built on the first call.
    static std::map<uint32_t, KTCharacterPortrait> table;
    return table;
}
