#pragma once
// The one character-to-portrait table of the program: a character's four-character profile
// code (as a tag) to its in-game and menu portrait resources. The interface roots fill it from
// "PortraitBinding" and empty it when they go; "DEF" is the default entry.

#include <cstdint>
#include <map>
#include <string>

struct KTCharacterPortrait {
    int32_t res = 0;   // in-game portrait
    int32_t mres = 0;  // menu portrait
};

// 0 for "NONE" in any case; else the name's first four bytes (zero-padded) little-endian.
uint32_t KTCharacterTag(const std::string& name);

std::map<uint32_t, KTCharacterPortrait>& KTCharacterPortraits();
