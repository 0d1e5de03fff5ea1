/*
 * Turns script text into classes of quads, one line at a time. Run strips comments, splits each
 * line into words and hands them to Statement, which opens a class, records a member, function or
 * label, or appends a quad to the open class. Operands that name a label or function wait in a
 * list until the class ends, when FinishClass patches them, sets the member size and passes the
 * class to the program. The first error stops the run with its line number. The byte and file
 * entry points assemble into a fresh program and then have it write itself.
 */
#include "tools/ScriptAssembler.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "QFLibNG/SCSerialize.h"
#include "game/script/KTScriptNatives.h"

namespace scriptasm {

namespace {

// Operand shapes of each kind, in source order (operand 1, 2, 3):
// R a reference (G/H/S/T + byte offset), I an int, F a float, L a quad index (label or number),
// P a function, N a native index, W a 16-bit size.
struct Mnemonic {
    const char* name;
    uint8_t kind;
    // One letter per operand, so the string's length is also the operand count that Quad demands:
    // "RL" of ifzero fits "ifzero T0, @done".
    const char* operands;
};

const Mnemonic kMnemonics[] = {
    {"empty", Q_EMPTY, ""},
    {"nop", Q_NOP, ""},
    {"param", Q_PARAM, "R"},
    {"beginfunction", Q_BEGINFUNCTION, "WW"},
    {"endfunction", Q_ENDFUNCTION, ""},
    {"call", Q_CALL, "P"},
    {"return", Q_RETURN, ""},
    {"returnvalue", Q_RETURNVALUE, "R"},
    {"getparam", Q_GETPARAM, "RI"},
    {"setparam", Q_SETPARAM, "IR"},
    {"getreturn", Q_GETRETURN, "R"},
    {"nativeparam", Q_NATIVEPARAM, "R"},
    {"nativecall", Q_NATIVECALL, "N"},
    {"nativegetreturn", Q_NATIVEGETRETURN, "R"},
    {"goto", Q_GOTO, "L"},
    {"ifnotzero", Q_IFNOTZERO, "RL"},
    {"ifzero", Q_IFZERO, "RL"},
    {"assign", Q_ASSIGN, "RR"},
    {"assignf", Q_ASSIGNF, "RR"},
    {"assignconsti", Q_ASSIGNCONSTI, "RI"},
    {"assignconstf", Q_ASSIGNCONSTF, "RF"},
    {"negi", Q_NEGI, "RR"},
    {"negf", Q_NEGF, "RR"},
    {"toint", Q_TOINT, "RR"},
    {"tofloat", Q_TOFLOAT, "RR"},
    {"addi", Q_ADDI, "RRR"},
    {"subi", Q_SUBI, "RRR"},
    {"muli", Q_MULI, "RRR"},
    {"divi", Q_DIVI, "RRR"},
    {"ori", Q_ORI, "RRR"},
    {"andi", Q_ANDI, "RRR"},
    {"xori", Q_XORI, "RRR"},
    {"addf", Q_ADDF, "RRR"},
    {"subf", Q_SUBF, "RRR"},
    {"mulf", Q_MULF, "RRR"},
    {"divf", Q_DIVF, "RRR"},
    {"lei", Q_LEI, "RRR"},
    {"lti", Q_LTI, "RRR"},
    {"gei", Q_GEI, "RRR"},
    {"gti", Q_GTI, "RRR"},
    {"nei", Q_NEI, "RRR"},
    {"eqi", Q_EQI, "RRR"},
    {"lef", Q_LEF, "RRR"},
    {"ltf", Q_LTF, "RRR"},
    {"gef", Q_GEF, "RRR"},
    {"gtf", Q_GTF, "RRR"},
    {"nef", Q_NEF, "RRR"},
    {"eqf", Q_EQF, "RRR"},
};

struct Pending {  // an operand naming a label or function, resolved at the end of its class
    // An index and not a pointer, since the quad vector may move its elements as it grows.
    size_t quad;
    int slot;
    std::string name;
    bool function;
    // Kept because the name is looked up only after later lines have been read.
    int line;
};

// Empty pieces are dropped, so runs of separators count as one and no word is ever empty; callers
// rely on that when they read a word's first character.
std::vector<std::string> Split(const std::string& s, const char* separators)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (std::string_view(separators).find(c) != std::string_view::npos) {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// Base 0 lets strtoll read "0x10" as 16 and "010" as 8. The whole word must be a number within
// lo..hi, and out is left alone on failure.
bool ParseInt(const std::string& s, int64_t lo, int64_t hi, int64_t& out)
{
    if (s.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old error would reject a good
    // number.
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 0);
    if (errno || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Holds one open class at a time and refers to the caller's program and error text, which must
// outlive it. Classes finished before a failing line stay in the program.
class Assembler {
public:
    Assembler(SCSerialize& program, std::string& error) : m_program(program), m_error(error) {}

    bool Run(const std::string& text)
    {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            ++m_line;
            size_t comment = line.find_first_of("#;");
            if (comment != std::string::npos) line.erase(comment);
            // The carriage return counts as a separator so that text with Windows line ends reads
            // the same.
            auto words = Split(line, " \t\r,");
            if (!words.empty() && !Statement(words)) return false;
        }
        // The last class has no "class" line after it to close it.
        return FinishClass();
    }

private:
    bool Fail(const std::string& what)
    {
        m_error = "line " + std::to_string(m_line) + ": " + what;
        return false;
    }

    // The keywords are tried before the quad names, and a label is accepted before the check for a
    // function, so a label may stand ahead of the first function of a class.
    bool Statement(const std::vector<std::string>& w)
    {
        const std::string& head = w[0];
        if (head == "class") {
            if (w.size() < 2 || w.size() > 3) return Fail("class NAME [FIRST-STRING]");
            // Must come before m_class is replaced: it resolves the previous class's names and
            // empties the label and operand lists for the new one.
            if (!FinishClass()) return false;
            m_class = std::make_unique<SCClass>();
            m_class->name = w[1];
            if (w.size() == 3) m_class->firstString = w[2];
            return true;
        }
        if (!m_class) return Fail("'" + head + "' outside a class");
        if (head == "member") return Member(w);
        if (head == "members") {
            int64_t v;
            if (w.size() != 2 || !ParseInt(w[1], 0, UINT32_MAX, v)) return Fail("members BYTES");
            m_memberSize = static_cast<uint32_t>(v);
            return true;
        }
        if (head == "function") return Function(w);
        if (head.size() > 1 && head.back() == ':' && w.size() == 1) {
            std::string label = head.substr(0, head.size() - 1);
            // A label stands for the index of the next quad to be added. Its scope is the class,
            // so two functions of one class cannot both have a "loop:".
            if (!m_labels.emplace(label, m_class->compilerQuads.size()).second)
                return Fail("label " + label + " defined twice");
            return true;
        }
        // A function records only where its quads start, so a quad ahead of the first one would
        // belong to none.
        if (m_class->functions.empty()) return Fail("quad '" + head + "' before any function");
        if (head == "raw") return Raw(w);
        for (const Mnemonic& m : kMnemonics)
            if (head == m.name) return Quad(m, w);
        return Fail("unknown quad '" + head + "'");
    }

    bool Member(const std::vector<std::string>& w)
    {
        int64_t offset;
        if (w.size() != 4 || !ParseInt(w[3], 0, UINT32_MAX, offset)) return Fail("member TYPE NAME OFFSET");
        SCMember m;
        static const std::map<std::string, uint8_t> kinds = {
            {"bool", SCType::Bool}, {"int", SCType::Int}, {"float", SCType::Float}, {"void", SCType::Void}};
        auto it = kinds.find(w[1]);
        int64_t rawKind;
        if (it != kinds.end()) {
            m.type.kind = it->second;
        } else if (w[1].rfind("kind", 0) == 0 && ParseInt(w[1].substr(4), 0, 255, rawKind)) {
            m.type.kind = static_cast<uint8_t>(rawKind);  // any kind byte, for odd fixtures
        } else {
            // Any other word is taken as a class name, including "kind300", whose number does not
            // fit a byte.
            m.type.kind = SCType::Class;
            m.type.typeName = w[1];
        }
        m.name = w[2];
        m.offset = static_cast<uint32_t>(offset);
        m_class->members.push_back(std::move(m));
        return true;
    }

    bool Function(const std::vector<std::string>& w)
    {
        auto f = std::make_unique<SCFunction>();
        if (w.size() != 2 && !(w.size() == 4 && w[2] == "frame")) return Fail("function NAME [frame BYTES]");
        // Split cannot produce an empty word, so a pair of quotes stands for the empty name.
        f->name = w[1] == "\"\"" ? std::string() : w[1];
        if (w.size() == 4) {
            int64_t v;
            if (!ParseInt(w[3], 0, UINT32_MAX, v)) return Fail("bad frame size " + w[3]);
            f->frameSize = static_cast<uint32_t>(v);
        }
        // The function starts at the next quad added. In kStartUpScript, Initialize has 5 quads
        // and Sum 11, so Sum starts at 5 and Add at 16.
        f->entry = static_cast<uint32_t>(m_class->compilerQuads.size());
        m_class->functions.push_back(std::move(f));
        return true;
    }

    bool Raw(const std::vector<std::string>& w)
    {
        // raw KIND: any kind byte with zero operands, for files the compiler would not write.
        int64_t v;
        if (w.size() != 2 || !ParseInt(w[1], 0, 255, v)) return Fail("raw KIND");
        SCQuad q;
        q.kind = static_cast<uint8_t>(v);
        m_class->compilerQuads.push_back(q);
        return true;
    }

    bool Quad(const Mnemonic& m, const std::vector<std::string>& w)
    {
        const std::string shapes = m.operands;
        // Checked first, so the loop below can read one word per shape letter without running past
        // the end.
        if (w.size() - 1 != shapes.size())
            return Fail(std::string(m.name) + " takes " + std::to_string(shapes.size()) + " operands");
        SCQuad q;
        q.kind = m.kind;
        // Two 16-bit sizes go to operands 2 and 3, where the writer takes them from.
        const int firstSlot = m.kind == Q_BEGINFUNCTION ? 1 : 0;
        for (size_t i = 0; i < shapes.size(); ++i) {
            const std::string& s = w[i + 1];
            // For "beginfunction 12, 0" the 12 goes to arg[1] and the 0 to arg[2], while arg[0]
            // keeps its default.
            const int slot = firstSlot + static_cast<int>(i);
            SCQuadArg& arg = q.arg[slot];
            int64_t v;
            switch (shapes[i]) {
                case 'R': {
                    static const std::map<char, uint8_t> storages = {{'G', SCQuadArg::Global},
                                                                     {'H', SCQuadArg::Member},
                                                                     {'S', SCQuadArg::Volatile},
                                                                     {'T', SCQuadArg::Temporary}};
                    auto it = storages.find(s[0]);
                    if (it == storages.end() || !ParseInt(s.substr(1), 0, kVMOffsetMask, v))
                        return Fail("bad reference '" + s + "' (G, H, S or T and a byte offset 0..16383)");
                    arg = SCQuadArg::MakeSymbol(it->second, static_cast<int32_t>(v), s);
                    break;
                }
                case 'I':
                    // The range covers signed and unsigned 32-bit spellings; the casts keep the
                    // bits, so 0xFFFFFFFF and -1 give the same constant.
                    if (!ParseInt(s, INT32_MIN, UINT32_MAX, v)) return Fail("bad int '" + s + "'");
                    arg = SCQuadArg::MakeInt(static_cast<int32_t>(static_cast<uint32_t>(v)));
                    break;
                case 'W':
                    if (!ParseInt(s, 0, 0xFFFF, v)) return Fail("bad size '" + s + "' (0..65535)");
                    arg = SCQuadArg::MakeInt(static_cast<int32_t>(v));
                    break;
                case 'N':
                    // A native by its slot or by its name in the game's table.
                    if (!ParseInt(s, 0, INT32_MAX, v)) {
                        // Reached for any word that is not a number from 0 to INT32_MAX; a
                        // negative answer means the table has no such name.
                        v = KTScriptNatives::SlotOf(s);
                        if (v < 0) return Fail("bad native '" + s + "' (a slot number or a native's name)");
                    }
                    // Stored as the slot, whichever way it was written.
                    arg = SCQuadArg::MakeSymbol(0, static_cast<int32_t>(v), std::to_string(v));
                    break;
                case 'F': {
                    char* end = nullptr;
                    // strtof also takes "inf" and "nan", so those constants can be written by
                    // name.
                    float f = std::strtof(s.c_str(), &end);
                    if (s.empty() || *end) return Fail("bad float '" + s + "'");
                    arg = SCQuadArg::MakeFloat(f);
                    break;
                }
                case 'L':
                case 'P':
                    // A leading @ names a label, and for a call a word that does not start with a
                    // digit names a function. Both wait in m_pending, because the target may stand
                    // further down, as "done" does in a loop's exit test. A plain number is used
                    // as the index directly.
                    if (s[0] == '@' ||
                        (shapes[i] == 'P' && !std::isdigit(static_cast<unsigned char>(s[0])))) {
                        bool function = s[0] != '@';
                        // The current size is this quad's own index, since it is appended only
                        // after all its operands have been read.
                        m_pending.push_back({m_class->compilerQuads.size(), slot, function ? s : s.substr(1),
                                             function, m_line});
                        arg = SCQuadArg::MakeSymbol(0, -1, s);
                        if (!function) arg = SCQuadArg::MakeInt(0);
                    } else {
                        if (!ParseInt(s, 0, INT32_MAX, v)) return Fail("bad quad index '" + s + "'");
                        arg = shapes[i] == 'P' ? SCQuadArg::MakeSymbol(0, static_cast<int32_t>(v), s)
                                               : SCQuadArg::MakeInt(static_cast<int32_t>(v));
                    }
                    break;
            }
        }
        m_class->compilerQuads.push_back(q);
        return true;
    }

    // Does nothing without an open class, so the first "class" line and empty text both pass.
    bool FinishClass()
    {
        if (!m_class) return true;
        for (const Pending& p : m_pending) {
            SCQuadArg& arg = m_class->compilerQuads[p.quad].arg[p.slot];
            if (p.function) {
                // Only the open class is searched, so a call by name cannot reach a function of
                // another class.
                const SCFunction* f = SCSerialize::FindFunction(*m_class, p.name);
                if (!f) {
                    // Points the message back at the operand's line instead of the line that ended
                    // the class.
                    m_line = p.line;
                    return Fail("no function " + p.name + " in class " + m_class->name);
                }
                arg.index = static_cast<int32_t>(f->entry);
            } else {
                auto it = m_labels.find(p.name);
                if (it == m_labels.end()) {
                    m_line = p.line;
                    return Fail("no label " + p.name);
                }
                // In kStartUpScript, "goto @loop" gets 10 and "ifzero T0, @done" gets 15, both
                // counted from the start of the class.
                arg.intValue = static_cast<int32_t>(it->second);
            }
        }
        uint32_t size = 0;
        // Each member counts as 4 bytes whatever its type: members at offsets 0 and 8 give 12, and
        // no members give 0.
        for (const SCMember& m : m_class->members) size = std::max<uint32_t>(size, m.offset + 4);
        // A "members" line wins over the computed size, even when it is smaller.
        m_class->memberDataSize = m_memberSize ? *m_memberSize : size;
        // The move leaves m_class null, which is how the next FinishClass knows that nothing is
        // open.
        m_program.AddClass(std::move(m_class));
        m_pending.clear();
        m_labels.clear();
        m_memberSize.reset();
        return true;
    }

private:
    SCSerialize& m_program;
    std::string& m_error;
    int m_line = 0;
    std::unique_ptr<SCClass> m_class;
    // Optional, so that "members 0" differs from having no such line.
    std::optional<uint32_t> m_memberSize;
    std::map<std::string, size_t> m_labels;
    std::vector<Pending> m_pending;
};

}  // namespace

bool Assemble(const std::string& text, SCSerialize& program, std::string& error)
{
    Assembler a(program, error);
    return a.Run(text);
}

bool AssembleToBytes(const std::string& text, std::vector<uint8_t>& out, std::string& error)
{
    SCSerialize program;
    if (!Assemble(text, program, error)) return false;
    std::string messages;
    if (!program.Write(out, messages)) {
        error = messages;
        return false;
    }
    return true;
}

bool AssembleToFile(const std::string& text, const std::string& path, std::string& error)
{
    const std::string ext = ".scb";
    // The length test comes first to keep the subtraction from wrapping on short paths; it also
    // refuses a bare ".scb".
    if (path.size() <= ext.size() || path.compare(path.size() - ext.size(), ext.size(), ext) != 0) {
        error = path + ": a compiled script's name ends in .scb";
        return false;
    }
    SCSerialize program;
    if (!Assemble(text, program, error)) return false;
    std::string messages;
    // Save is given the path without its extension: "a/noting.scb" is passed as "a/noting".
    if (!program.Save(path.substr(0, path.size() - ext.size()), messages)) {
        error = messages;
        return false;
    }
    return true;
}

}  // namespace scriptasm
