/*
 * Turns a list of sound records into the bytes of a bank, supplies deliberately malformed banks,
 * and writes the demo's banks with their tone samples. The builder's setters return the builder
 * for chaining, and nothing is written until Build, which leaves the records alone and can be
 * called again. The builder does not check ids, kinds or counts, which is what lets the malformed
 * banks be made with it.
 */
#include "tools/FxBankFiles.h"

#include <filesystem>
#include <fstream>

#include "game/app/KTCodes.h"
#include "tools/ByteWriter.h"
#include "tools/WavFiles.h"

namespace fixtures {

FxBankBuilder& FxBankBuilder::Group(uint32_t kind, uint32_t id, uint16_t silenceWeight,
                                    const std::vector<std::string>& members)
{
    return Record(FxBankRecord{kind, id, silenceWeight, members});
}

FxBankBuilder& FxBankBuilder::Single(uint32_t id, const std::string& name)
{
    return Record({2, id, 0, {name}});
}

FxBankBuilder& FxBankBuilder::Record(const FxBankRecord& record)
{
    m_records.push_back(record);
    return *this;
}

FxBankBuilder& FxBankBuilder::RecordCount(uint32_t count)
{
    // The separate flag lets a count of 0 be forced too.
    m_countGiven = true;
    m_count = count;
    return *this;
}

FxBankBuilder& FxBankBuilder::Magic(uint32_t magic)
{
    m_magic = magic;
    return *this;
}

std::string FxBankBuilder::Build() const
{
    // The body comes first because the head holds the record count, known only after the loop.
    ByteWriter body;
    uint32_t count = 0;
    for (const FxBankRecord& r : m_records) {
        body.U32(r.kind).U32(r.id).U16(0);
        ++count;
        if (r.kind == 0 || r.kind == 1) {
            body.U16(r.silenceWeight).U32(static_cast<uint32_t>(r.names.size()));
            // A member starts with the same 10 bytes of fields as a record, all zero, and counts
            // as one: a group of step1 and step2 adds 3 to the count.
            for (const std::string& name : r.names)
                body.U32(0).U32(0).U16(0).U16(static_cast<uint16_t>(name.size())).Bytes(name);
            count += static_cast<uint32_t>(r.names.size());
        } else if (r.kind == 2) {
            // Only the first name is written; a single without names gets a length of 0.
            const std::string name = r.names.empty() ? std::string() : r.names.front();
            body.U16(static_cast<uint16_t>(name.size())).Bytes(name);
        }
    }
    ByteWriter head;
    head.U32(m_magic).U32(0).U32(0).U32(m_countGiven ? m_count : count);
    return head.Str() + body.Str();
}

std::string FxBankWrongMagic() { return FxBankBuilder().Magic(0x4B425847).Single(1, "shot").Build(); }

std::string FxBankDuplicateGroup()
{
    // The two records differ in kind but share id 7.
    return FxBankBuilder().Single(7, "shot").Group(1, 7, 0, {"a", "b"}).Build();
}

std::string FxBankInvalidId() { return FxBankBuilder().Single(0x10000, "shot").Build(); }

std::string FxBankShortRecord()
{
    const std::string whole = FxBankBuilder().Group(1, 3, 0, {"step1", "step2"}).Build();
    // The cut falls inside the last name: its length still says 5, but only "st" is left of
    // "step2".
    return whole.substr(0, whole.size() - 3);
}

// The leading group is of the kind the demo's menu bank uses, so the single after it is the odd
// one.
std::string MenuBankWrongKind() { return FxBankBuilder().Group(0, 2, 0, {"a", "b"}).Single(3, "c").Build(); }

namespace {

bool WriteBytes(const std::filesystem::path& path, const std::string& bytes, std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        error = path.string() + ": cannot write";
        return false;
    }
    return true;
}

}  // namespace

bool WriteDemoSoundFiles(const std::string& root, std::string& error)
{
    const std::filesystem::path sounds = std::filesystem::path(root) / "Data/Sounds";
    const WavFormat mono;
    // An exception from the tone writer becomes the error text, so the caller sees one way of
    // failing.
    try {
        // A tenth of a second each: enough to hear, little to load.
        const uint32_t frames = mono.rate / 10;
        for (const char* name : {"shot1.wav", "step1.wav", "step2.wav"})
            WriteToneWav((sounds / name).string(), frames, mono, 660.0);
        for (const char* name : {"click.wav", "hover.wav"})
            WriteToneWav((sounds / "menu" / name).string(), frames, mono, 880.0);
        // Three times as long as the other samples, so 0.3 seconds.
        WriteToneWav((sounds / "Exclamations/hey.wav").string(), frames * 3, mono, 330.0);
        WriteToneWav((sounds / "Exclamations/stop.wav").string(), frames * 3, mono, 220.0);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    // The names leave out the folder and the ".wav" of the samples written above.
    const std::string effects = FxBankBuilder().Single(1, "shot1").Group(1, 2, 0, {"step1", "step2"}).Build();
    // The activation sound first, then the pointer-over one, in every bank.
    FxBankBuilder menu;
    // The bank's enum value serves as the group's id.
    for (MenuSoundBank bank :
         {MenuSoundBank::Buttons, MenuSoundBank::Sliders, MenuSoundBank::Lists, MenuSoundBank::EditFields})
        menu.Group(0, uint32_t(bank), 0, {"click", "hover"});
    // The menu bank is not attempted once the effects bank has failed, so the error names the
    // first failure.
    return WriteBytes(sounds / "drybarrel.fxg", effects, error) &&
           WriteBytes(sounds / "menu/menu.fxg", menu.Build(), error);
}

}  // namespace fixtures
