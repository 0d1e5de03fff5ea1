/*
 * Loads compiled script files into a list of classes and writes such a list back out. Loading
 * takes the whole file into memory, steps through it with a bounds-checked reader and adds the
 * classes to the list only when all of them have parsed. Saving builds the complete image in
 * memory before it opens the output file. ReadClass and Write spell out the same field order by
 * hand, so a change to one needs the same change in the other.
 */
#include "QFLibNG/SCSerialize.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "QFLibNG/QFErrorReporter.h"
#include "platform/PlatformFiles.h"

namespace {

const char kMagic[8] = {'Q', 'F', 'S', 'C', 'R', 'I', 'P', 'T'};
const uint8_t kVersion[4] = {0x00, 0x00, 0xC0, 0x3F};  // IEEE single 1.5

// Field-by-field reader over one file image. Every read checks what is left; the first
// failure is reported (fatal) with the file's name and the byte offset of the field.
class Reader {
public:
    // The reader keeps the data pointer and a reference to the source name, so both must outlive
    // it.
    Reader(const uint8_t* data, size_t size, const std::string& source)
        : m_data(data), m_size(size), m_source(source)
    {
    }

    // Counts successful Bytes calls: a non-empty text with its length makes two, an empty one
    // makes one, a quad makes two.
    uint32_t items = 0;

    bool Bytes(void* out, size_t n, const char* what)
    {
        // The position never passes the size, so the subtraction cannot wrap, whereas adding n to
        // the position could.
        if (n > m_size - m_pos)
            return Fail("%s cut short: needs %zu bytes, %zu left", what, n, m_size - m_pos);
        std::memcpy(out, m_data + m_pos, n);
        m_pos += n;
        ++items;
        return true;
    }
    bool U8(uint8_t& v, const char* what) { return Bytes(&v, 1, what); }
    bool U32(uint32_t& v, const char* what)
    {
        uint8_t b[4] = {};
        if (!Bytes(b, 4, what)) return false;
        // Assembled from single bytes, low byte first, so the result does not depend on the host's
        // byte order.
        v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
            static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
        return true;
    }
    bool Text(std::string& out, uint32_t length, uint32_t limit, const char* what)
    {
        // The limit is tested before the resize, so a damaged length cannot cause a huge
        // allocation.
        if (length > limit) return Fail("%s of %u bytes, above the limit of %u", what, length, limit);
        out.resize(length);
        return length == 0 || Bytes(out.data(), length, what);
    }
    bool Text32(std::string& out, const char* what)
    {
        uint32_t length = 0;
        return U32(length, what) && Text(out, length, SCSerialize::kMaxName, what);
    }
    size_t Left() const { return m_size - m_pos; }

    // Returns false in every case so that a caller can return its result directly. A read that
    // comes up short has not moved the position, so the offset is the field's start; a check made
    // after a read reports the offset behind the field. The format attribute counts the hidden
    // object pointer as argument 1.
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char text[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        ReportError(true, "SCSerialize", __LINE__, "Compiled script %s refused at byte %zu: %s.\n",
                    m_source.c_str(), m_pos, text);
        return false;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    const std::string& m_source;
};

// On failure the class is left partly filled, and the caller must discard it.
bool ReadClass(Reader& in, SCClass& cls)
{
    uint32_t count = 0;
    if (!in.Text32(cls.firstString, "first class string") || !in.Text32(cls.name, "class name")) return false;
    if (!in.U32(count, "member count") || !in.U32(cls.memberDataSize, "member data size")) return false;
    if (cls.memberDataSize > SCSerialize::kMaxBlockBytes)
        return in.Fail("class %s: member data size %u above %u", cls.name.c_str(), cls.memberDataSize,
                       SCSerialize::kMaxBlockBytes);
    // The count needs no check of its own: a member takes at least 10 bytes, so a count too high
    // ends in a short read. The offset test below leaves room for 4 bytes: in an 8-byte block
    // offset 4 passes and 5 is refused. Its 64-bit sum keeps an offset near the top of the 32-bit
    // range from wrapping.
    for (uint32_t i = 0; i < count; ++i) {
        SCMember m;
        uint8_t typeLength = 0;
        if (!in.U8(m.type.kind, "member type") || !in.U8(typeLength, "type name length") ||
            !in.Text(m.type.typeName, typeLength, SCType::kMaxTypeName, "type name") ||
            !in.Text32(m.name, "member name") || !in.U32(m.offset, "member offset"))
            return false;
        // Saved states read and write every member at its offset.
        if (uint64_t{m.offset} + 4 > cls.memberDataSize)
            return in.Fail("class %s: member %s at offset %u lies outside the %u-byte member block",
                           cls.name.c_str(), m.name.c_str(), m.offset, cls.memberDataSize);
        cls.members.push_back(std::move(m));
    }
    if (!in.U32(count, "function count")) return false;
    for (uint32_t i = 0; i < count; ++i) {
        auto f = std::make_unique<SCFunction>();
        if (!in.Text32(f->name, "function name") || !in.U32(f->entry, "function entry") ||
            !in.U32(f->reserved1, "function record") || !in.U32(f->reserved2, "function record") ||
            !in.U32(f->reserved3, "function record") || !in.U32(f->frameSize, "frame size") ||
            !in.U32(f->reserved4, "function record"))
            return false;
        if (f->frameSize > SCSerialize::kMaxBlockBytes)
            return in.Fail("class %s, function %s: frame size %u above %u", cls.name.c_str(), f->name.c_str(),
                           f->frameSize, SCSerialize::kMaxBlockBytes);
        cls.functions.push_back(std::move(f));
    }
    if (!in.U32(count, "quad count")) return false;
    // Dividing avoids the overflow that count times 9 could have in 32 bits, and the test comes
    // before the resize: with 100 bytes left, at most 11 quads are accepted.
    if (count > in.Left() / 9)
        return in.Fail("class %s: quads cut short: %u quads of 9 bytes in %zu bytes left", cls.name.c_str(),
                       count, in.Left());
    cls.quads.resize(count);
    for (VMQuad& q : cls.quads) {
        if (!in.U8(q.kind, "quad") || !in.Bytes(q.operand, 8, "quad")) return false;
    }
    // Jump and call targets are known here; a target outside the class would make the machine
    // run foreign memory.
    for (uint32_t i = 0; i < count; ++i) {
        const VMQuad& q = cls.quads[i];
        uint32_t target;
        // Calls and gotos hold their target in T, the conditional jumps in N. Native calls are
        // passed over, as their number indexes the native table and not this class's quads.
        if (q.kind == Q_CALL || q.kind == Q_GOTO)
            target = q.T();
        else if (q.kind == Q_IFZERO || q.kind == Q_IFNOTZERO)
            target = q.N();
        else
            continue;
        if (target >= count) {
            // No function may start at or before the quad, so the result can be null.
            const SCFunction* f = cls.FunctionAt(static_cast<int32_t>(i));
            return in.Fail("class %s, function %s, quad %u: jump target %u outside the %u quads",
                           cls.name.c_str(), f ? f->name.c_str() : "(none)", i, target, count);
        }
    }
    return true;
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    // Low byte first, as Reader::U32 expects: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutText(std::vector<uint8_t>& out, const std::string& s)
{
    Put32(out, static_cast<uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// A plain open of the named file: no search path, no retry callback. Names in data are
// Windows paths.
std::string ScbPath(const std::string& name) { return platform::NativePath(name + ".scb"); }

}  // namespace

// Returns the number of fields read, or 0 on failure. The two cannot be confused, since a sound
// file without classes already gives 3: magic, version and class count.
uint32_t SCSerialize::Read(const uint8_t* data, size_t size, const std::string& sourceName)
{
    Reader in(data, size, sourceName);
    char magic[8] = {};
    uint8_t version[4] = {};
    uint32_t count = 0;
    if (!in.Bytes(magic, 8, "magic")) return 0;
    // The two header reports pass fixed line numbers (297, 303) on purpose: the line names the
    // fault in crash reports, not a place in this file, so it stays the same however the file
    // is edited.
    if (std::memcmp(magic, kMagic, 8) != 0) {
        ReportError(true, "SCSerialize", 297, "Trying to load a corrupted file script file\n");
        return 0;
    }
    if (!in.Bytes(version, 4, "version")) return 0;
    // The version is compared as bytes; the float below serves only the report.
    if (std::memcmp(version, kVersion, 4) != 0) {
        float got;
        std::memcpy(&got, version, 4);
        ReportError(true, "SCSerialize", 303, "File version of .scb not good expecting %f got %f.\n", 1.5,
                    static_cast<double>(got));
        return 0;
    }
    if (!in.U32(count, "class count")) return 0;
    // Classes join the program only once the whole file has been read soundly.
    std::vector<std::unique_ptr<SCClass>> loaded;
    for (uint32_t i = 0; i < count; ++i) {
        auto cls = std::make_unique<SCClass>();
        // Returning here also frees the classes read so far, and the program's list stays as it
        // was.
        if (!ReadClass(in, *cls)) return 0;
        loaded.push_back(std::move(cls));
    }
    // The format ends with the classes the header counts: what follows them is left unread, and
    // said once.
    if (in.Left() != 0)
        ReportError(false, "SCSerialize", __LINE__,
                    "Compiled script %s: %zu bytes follow the last of the %u classes and are not read.\n",
                    sourceName.c_str(), in.Left(), count);
    // Classes are added behind those already present, without a check for equal names. Only the
    // owning pointers move, so addresses handed out by FindClass remain valid.
    for (auto& cls : loaded) m_classes.push_back(std::move(cls));
    return in.items;
}

uint32_t SCSerialize::Load(const std::string& name)
{
    const std::string path = ScbPath(name);
    // Binary mode keeps the bytes and the offsets in reports exact on platforms that translate
    // line ends.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        std::fputs("SCSerialize::OpenSCB: Could not open input file(.scb)\n", stdout);
        return 0;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    // An empty file arrives with size 0 and is refused at the magic.
    return Read(bytes.data(), bytes.size(), path);
}

// A false result leaves an incomplete image in out. Unresolved calls only add to messages and do
// not make the result false, so success does not mean that messages is empty.
bool SCSerialize::Write(std::vector<uint8_t>& out, std::string& messages) const
{
    out.assign(kMagic, kMagic + 8);
    out.insert(out.end(), kVersion, kVersion + 4);
    Put32(out, static_cast<uint32_t>(m_classes.size()));
    // Applies the text limits the reader enforces, and quotes only the first 40 bytes of the
    // offending text.
    auto tooLong = [&](const std::string& what, const std::string& s, size_t limit) {
        if (s.size() <= limit) return false;
        messages +=
            what + " \"" + s.substr(0, 40) + "...\" is longer than " + std::to_string(limit) + " bytes\n";
        return true;
    };
    for (const auto& cls : m_classes) {
        if (tooLong("class string", cls->firstString, kMaxName) || tooLong("class name", cls->name, kMaxName))
            return false;
        PutText(out, cls->firstString);
        PutText(out, cls->name);
        Put32(out, static_cast<uint32_t>(cls->members.size()));
        Put32(out, cls->memberDataSize);
        for (const SCMember& m : cls->members) {
            if (tooLong("type name", m.type.typeName, SCType::kMaxTypeName) ||
                tooLong("member name", m.name, kMaxName))
                return false;
            out.push_back(m.type.kind);
            // This length takes one byte, unlike the 32-bit lengths of other texts, so
            // kMaxTypeName must not exceed 255.
            out.push_back(static_cast<uint8_t>(m.type.typeName.size()));
            out.insert(out.end(), m.type.typeName.begin(), m.type.typeName.end());
            PutText(out, m.name);
            Put32(out, m.offset);
        }
        Put32(out, static_cast<uint32_t>(cls->functions.size()));
        for (const auto& f : cls->functions) {
            if (tooLong("function name", f->name, kMaxName)) return false;
            PutText(out, f->name);
            // The order must match the reads in ReadClass.
            for (uint32_t v :
                 {f->entry, f->reserved1, f->reserved2, f->reserved3, f->frameSize, f->reserved4})
                Put32(out, v);
        }
        // The quads come from compilerQuads, not from the loaded quads, so a class that was only
        // read writes a count of 0.
        Put32(out, static_cast<uint32_t>(cls->compilerQuads.size()));
        for (const SCQuad& q : cls->compilerQuads) {
            VMQuad vq;
            q.InitializeVMQuadWithSCQuad(vq, messages);
            out.push_back(vq.kind);
            out.insert(out.end(), vq.operand, vq.operand + 8);
        }
    }
    return true;
}

bool SCSerialize::Save(const std::string& name, std::string& messages) const
{
    std::vector<uint8_t> bytes;
    // A failure here returns before the file is opened, and an existing file keeps its contents;
    // the open below truncates it.
    if (!Write(bytes, messages)) return false;
    const std::string path = ScbPath(name);
    std::FILE* f = std::fopen(path.c_str(), "w+b");
    if (!f) {
        std::fputs("SCSerialize::OpenSCB: Could not create output file(.scb)\n", stdout);
        messages += "cannot create " + path + "\n";
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close stands first in the condition so that it runs even after a short write. Its result
    // counts because buffered data may fail to reach the disk only then.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) messages += "cannot write " + path + "\n";
    return ok;
}

bool SCSerialize::Clear()
{
    // Destroys the classes, so pointers from FindClass and FindFunction and references from
    // Decoded must no longer be used.
    m_classes.clear();
    return true;
}

const SCClass* SCSerialize::FindClass(const std::string& name) const
{
    // The match is exact, including case, and among equal names the class loaded first is found.
    for (const auto& cls : m_classes)
        if (cls->name == name) return cls.get();
    return nullptr;
}

// The result belongs to the class and lives no longer than it does; null means no function has
// that name.
const SCFunction* SCSerialize::FindFunction(const SCClass& cls, const std::string& name)
{
    for (const auto& f : cls.functions)
        if (f->name == name) return f.get();
    return nullptr;
}
