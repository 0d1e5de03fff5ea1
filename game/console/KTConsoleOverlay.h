#pragma once
// Where the developer console writes: the draw manager's console overlay, with its plain
// printer, its printer that understands colour mark-up ("<COLOR=FF0000>"), its input line with
// the cursor mark and its switch. A test sets a recorder in its place.

#include <cstdint>
#include <string>

class KTConsoleOverlay {
public:
    virtual ~KTConsoleOverlay() = default;

    virtual void Print(const std::string& line) = 0;
    virtual void PrintMarkup(const std::string& line) = 0;
    // The input line redrawn with the cursor mark after that many characters.
    virtual void DrawInput(uint16_t cursor, const std::string& line) = 0;
    virtual void Hide() = 0;

    // The draw manager's overlay unless another one is set (null sets it back).
    static KTConsoleOverlay& Get();
    static void Set(KTConsoleOverlay* overlay);
};
