/*
 * Parses the text line by line into entries, choices and macro bytes, and only then lays out the
 * block, because each offset depends on the sizes of what comes before it. A statement applies to
 * the latest entry and its latest choice, so the text must open an entry, then a choice, before
 * any command. An error stops the work at once and leaves the caller's block as it was. Offsets
 * count from the start of the block and take 16 bits, low byte first.
 */
#include "tools/MacroAssembler.h"

#include <cstdint>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "game/ai/KTWayPointBehaviour.h"

namespace fixtures {
namespace {

// One weighted macro. Its commands are encoded while parsing, so the layout step only has to add
// lengths and offsets.
struct Choice {
    uint8_t weight = 0;
    std::string macro;
};
// Choices keep the order of the text. An entry without choices is accepted and gets a table with a
// count of 0.
struct Entry {
    uint8_t code = 0;
    std::vector<Choice> choices;
};

// Overwrites two bytes that must already exist and drops the bits above the sixteenth; the size
// check at the end of the assembly rejects any block where that would lose something.
void Put16(std::string& bytes, size_t at, size_t value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// A number of the text within 0 to the limit.
bool Number(const std::string& word, unsigned long limit, unsigned long& value)
{
    if (word.empty()) return false;
    size_t used = 0;
    try {
        // Base 0 also reads hex and octal: "0x10" is 16 and "010" is 8. A "-1" wraps to the
        // largest unsigned long and so fails the limit.
        value = std::stoul(word, &used, 0);
    } catch (const std::exception&) {
        return false;
    }
    // Characters left over after the digits, as in "12x", make the word invalid.
    return used == word.size() && value <= limit;
}

}  // namespace

bool AssembleBehaviour(const std::string& text, std::string& block, std::string& error)
{
    using namespace KTMacroCommand;
    static const std::map<std::string, uint8_t> plain = {
        {"reverse", Reverse},
        {"pass", PassPoint},
        {"checkfor", CheckForA},
        {"checkfor2", CheckForB},
        {"post", TakePostHere},
        {"lookleft", LookLeft},
        {"lookright", LookRight},
        {"queue", WaitForRoute},
        {"patroldirection", PatrolDirection},
        {"patrolstart", PatrolStart},
        {"end", End},
        {"stance", PostStance},
    };
    static const std::map<std::string, uint8_t> withOperand = {
        {"goto", GoToPoint}, {"turn", Turn}, {"wait", Wait}, {"way", TakeWay}, {"act", Act},
    };
    static const std::map<std::string, uint8_t> directions = {{"forward", 1}, {"backward", 2}, {"both", 0}};

    std::vector<Entry> entries;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Line number 0 means the error belongs to the text as a whole, so the prefix is left out.
    const auto fail = [&](const std::string& what) {
        error = number ? "line " + std::to_string(number) + ": " + what : what;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        // The comment is cut before the split into words, so a line holding nothing else counts as
        // empty, yet it still advances the line number.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        const std::string& op = w[0];
        unsigned long value = 0;
        if (op == "entry") {
            if (w.size() != 2) return fail("\"entry\" takes a direction");
            Entry entry;
            if (auto d = directions.find(w[1]); d != directions.end())
                entry.code = d->second;
            else if (Number(w[1], 255, value))
                entry.code = static_cast<uint8_t>(value);
            else
                return fail("unknown direction \"" + w[1] + "\"");
            if (entries.size() == 2) return fail("a block holds at most two entries");
            entries.push_back(entry);
            continue;
        }
        if (entries.empty()) return fail("\"" + op + "\" before the first entry");
        Entry& entry = entries.back();
        if (op == "choice") {
            if (w.size() != 2 || !Number(w[1], 255, value))
                return fail("\"choice\" takes a weight of 0 to 255");
            entry.choices.push_back({static_cast<uint8_t>(value), {}});
            continue;
        }
        if (entry.choices.empty()) return fail("\"" + op + "\" before the entry's first choice");
        std::string& macro = entry.choices.back().macro;
        if (auto p = plain.find(op); p != plain.end()) {
            if (w.size() != 1) return fail("\"" + op + "\" takes no operand");
            macro.push_back(static_cast<char>(p->second));
        } else if (auto o = withOperand.find(op); o != withOperand.end()) {
            if (w.size() != 2 || !Number(w[1], 0xFFFF, value))
                return fail("\"" + op + "\" takes one operand of 0 to 65535");
            macro.push_back(static_cast<char>(o->second));
            macro.push_back(static_cast<char>(value & 0xFF));
            // The limit of 0xFFFF keeps the operand to two bytes: "wait 300" appends 0x2C and 0x01
            // after its code.
            macro.push_back(static_cast<char>(value >> 8));
        } else if (op == "run" || op == "upright") {
            const bool on = w.size() == 2 && w[1] == "on";
            if (w.size() != 2 || (!on && w[1] != "off")) return fail("\"" + op + "\" takes on or off");
            const uint8_t code = op == "run" ? (on ? RunOn : RunOff) : (on ? UprightOn : UprightOff);
            macro.push_back(static_cast<char>(code));
        } else if (op == "byte") {
            if (w.size() != 2 || !Number(w[1], 255, value)) return fail("\"byte\" takes a value of 0 to 255");
            macro.push_back(static_cast<char>(value));
        } else {
            return fail("unknown command \"" + op + "\"");
        }
    }
    if (entries.empty()) {
        number = 0;
        return fail("no entry in the text");
    }

    // The header, then each entry's choice table followed by its macros.
    std::string bytes(2 + 3 * entries.size(), '\0');
    // With one entry and one choice holding only "end", the header takes 5 bytes, the choice table
    // starts at 5, the macro at 10 with its two length bytes, and the block ends at 13.
    Put16(bytes, 0, entries.size());
    for (size_t e = 0; e < entries.size(); ++e) {
        bytes[2 + 3 * e] = static_cast<char>(entries[e].code);
        // The table begins at the present end of the block, so its offset must be stored before
        // the resize.
        Put16(bytes, 3 + 3 * e, bytes.size());
        const size_t table = bytes.size();
        bytes.resize(table + 2 + 3 * entries[e].choices.size());
        Put16(bytes, table, entries[e].choices.size());
        for (size_t c = 0; c < entries[e].choices.size(); ++c) {
            const Choice& choice = entries[e].choices[c];
            bytes[table + 2 + 3 * c] = static_cast<char>(choice.weight);
            // The macro goes to the present end in the same way. The table is reached by index,
            // not by pointer, since growing the string may move its storage.
            Put16(bytes, table + 3 + 3 * c, bytes.size());
            const size_t at = bytes.size();
            bytes.resize(at + 2);
            Put16(bytes, at, choice.macro.size());
            bytes += choice.macro;
        }
    }
    // A block within this size also has all its offsets, counts and lengths within 16 bits, so one
    // check after the layout is enough.
    if (bytes.size() > 0xFFFF) {
        number = 0;
        return fail("the block is larger than 65535 bytes");
    }
    block = bytes;
    return true;
}

std::string AssembleBehaviour(const std::string& text)
{
    std::string block, error;
    if (!AssembleBehaviour(text, block, error)) throw std::invalid_argument("behaviour block: " + error);
    return block;
}

}  // namespace fixtures
