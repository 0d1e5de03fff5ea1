#pragma once
// The console's switches: each command flips one byte (a debug display or cheat of the mission
// world, or a program-wide switch of the AI or the launch settings) and prints the lines of
// the state it leaves. One table holds them all; the command table registers each row's handler
// by its words.

#include <cstdint>
#include <string>
#include <vector>

#include "game/console/KTConsoleCommand.h"

class KTEngine;

// One of the flags a switch flips: a byte or a truth value, none when the flag lives in a world
// and there is none.
struct KTConsoleFlag {
    uint8_t* byte = nullptr;
    bool* truth = nullptr;

    bool Exists() const { return byte || truth; }
    // Inverted; the new state.
    bool Flip();
};

struct KTConsoleToggle {
    const char* words;
    const char* help;
    KTConsoleFlag (*flag)(KTEngine* world);
    std::vector<std::string> setLines;
    std::vector<std::string> clearLines;
    bool plain = false;          // the plain printer rather than the one with colour mark-up
    bool needsArgument = false;  // the command's second word must be typed (BIG BROTHER)
    // After the flip, with the new state (FERNOCK hands it to the world's copy).
    void (*after)(KTEngine* world, bool on) = nullptr;
};

class KTConsoleToggles {
public:
    static const std::vector<KTConsoleToggle>& Table();
    // The row of those words; a word list no row has is a programming error (fatal).
    static const KTConsoleToggle& Row(const std::string& words);
    // The handler that flips the row's flag and prints its lines; nothing without the flag.
    static KTConsoleHandler Handler(const std::string& words);
};
