/*
 * Serves sprite frames out of a large bank file, fetching pixel data on demand and sharing colour
 * tables among frames. Load opens or maps the bank and then reads the index, which gives the
 * colour tables and each frame's size, place and table; it has to succeed before frames are asked
 * for. GetFramePixels goes through FetchFrame, which has CheckFrameData test the data before the
 * frame keeps it, and ReleaseFrame drops it so that a later call fetches it again. Tables from the
 * index and from palette files both pass through LoadGroup and AddDictionary, so equal checksums
 * share one dictionary.
 */
#include "game/sprites/KTFrameHolder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFPackedStream.h"
#include "QFLibNG/QFSurfaceHost.h"
#include "QFLibNG/QFWideLine.h"
#include "game/sprites/KTSpriteWorld.h"

namespace {

// The holder made last. A destructor clears this just when it still names that holder, so an older
// one can go without unsetting a newer one.
KTFrameHolder* g_instance = nullptr;

// Four 16-bit pixels.
constexpr uint32_t EntryBytes = 8;
// The bytes of the five fields Load reads for a frame, four of them the offset and two the group
// number. It has to change together with those reads.
constexpr uint32_t FrameEntryBytes = 14;

// Reads one field of the index; a short read is fatal.
template <class T>
void ReadIndexField(QFFile& file, T& value, const char* what)
{
    if (file.ReadWriteValue(value) < 0)
        ReportError(true, "KTframeholder", __LINE__, "%s: the index ends inside %s", KTFrameHolder::IndexName,
                    what);
}

// One code covers four pixels of a row, and a partly filled group still takes a whole code: width
// 8 needs 2 codes, width 9 needs 3.
uint32_t CodesPerRow(uint16_t width) { return (uint32_t(width) + 3) / 4; }

}  // namespace

KTFrameHolder::KTFrameHolder() { g_instance = this; }

KTFrameHolder::~KTFrameHolder()
{
    if (g_instance == this) g_instance = nullptr;
}

KTFrameHolder* KTFrameHolder::Instance() { return g_instance; }

// Without a host the depth counts as 16. AddDictionary asks for it once per table, so a host that
// is set later does not convert tables already held.
uint16_t KTFrameHolder::BitDepth() const { return m_host ? m_host->BitDepth() : 16; }

uint16_t KTFrameHolder::PackRGB(uint8_t red, uint8_t green, uint8_t blue) const
{
    return QFWideLine::PackRGB(BitDepth(), red, green, blue);
}

// The bank comes first because its size is needed to check the frames of the index. It stays open
// or mapped afterwards, since FetchFrame reads from it for as long as frames are fetched.
bool KTFrameHolder::Load(BankAccess access)
{
    if (!FileExists(BankName)) {
        ReportError(true, "KTframeholder", __LINE__, "No Sprite Bank Found !!");
        return false;
    }
    // A mapping that fails falls back to reading through the open file. m_bankReadMode records the
    // way taken: 0 for mapped, 1 for read.
    m_bankBase = access == BankAccess::MapWhenPossible ? m_bank.MapFile(BankName, 1) : nullptr;
    if (m_bankBase) {
        m_bankReadMode = 0;
        m_bankSize = m_bank.MappedSize();
    } else {
        m_bankReadMode = 1;
        if (m_bank.Open(BankName, QFFile::ModeRead) != 0) {
            ReportError(true, "KTframeholder", __LINE__, "%s: the sprite bank cannot be opened (%s)",
                        BankName, m_bank.ErrorText().c_str());
            return false;
        }
        m_bankSize = m_bank.Size();
    }

    QFFile index;
    if (index.Open(IndexName, QFFile::ModeRead) != 0) {
        ReportError(true, "KTframeholder", __LINE__, "Unable to open the sprite index file");
        return false;
    }
    uint16_t groups = 0;
    ReadIndexField(index, m_bankStamp, "the bank stamp");
    ReadIndexField(index, groups, "the group count");
    // Maps a group's place in the index to its dictionary number. The two can differ: if groups 0
    // and 1 hold the same bytes, both get one number, and frames have to go through this list.
    std::vector<uint16_t> numbers(groups, NoDictionary);
    for (uint16_t g = 0; g < groups; ++g) {
        uint16_t entries = 0;
        ReadIndexField(index, entries, "a group's entry count");
        numbers[g] = LoadGroup(entries, index, IndexName);
    }
    uint32_t count = 0;
    ReadIndexField(index, count, "the frame count");
    // Checked before anything is allocated for it.
    const uint64_t needed = uint64_t{count} * FrameEntryBytes;
    // The product is formed in 64 bits because a large count times 14 would wrap in 32 and pass
    // the check.
    const uint64_t left = index.Size() - index.Position();
    if (needed > left)
        ReportError(true, "KTframeholder", __LINE__,
                    "%s: %u frames need %llu bytes of entries, but only %llu bytes follow", IndexName, count,
                    static_cast<unsigned long long>(needed), static_cast<unsigned long long>(left));
    // Emptied first because resize alone would keep existing frames together with the data they
    // have fetched.
    m_frames.clear();
    m_frames.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        KTBankFrame& frame = m_frames[i];
        uint32_t offset = 0;
        uint16_t group = 0;
        ReadIndexField(index, frame.width, "a frame entry");
        ReadIndexField(index, frame.height, "a frame entry");
        ReadIndexField(index, offset, "a frame entry");
        ReadIndexField(index, frame.size, "a frame entry");
        ReadIndexField(index, group, "a frame entry");
        // Frame data lies at even offsets.
        frame.offset = offset & ~1u;
        frame.hasSource = true;
        // Marks data that may be released and fetched again; PreloadFrame clears it.
        frame.bankFrame = 1;
        // Tested before numbers is indexed with it. NoDictionary is let through, as it marks a
        // frame held as a packed stream.
        if (group != NoDictionary && group >= groups)
            ReportError(true, "KTframeholder", __LINE__, "%s: frame %u names group %u of %u", IndexName, i,
                        group, groups);
        frame.dictionary = group == NoDictionary ? NoDictionary : numbers[group];
        // The sum is taken in 64 bits so that a high offset cannot wrap. FetchFrame copies from
        // the mapping without a range test of its own and rests on this one.
        if (uint64_t{frame.offset} + frame.size > m_bankSize)
            ReportError(true, "KTframeholder", __LINE__,
                        "%s: frame %u lies beyond the end of %s (%u bytes at offset %u, the bank has %llu)",
                        IndexName, i, BankName, frame.size, frame.offset,
                        static_cast<unsigned long long>(m_bankSize));
    }
    index.Close();
    return true;
}

// Null means that the frame has no colour table and its data is a packed stream. The holder keeps
// ownership, and the frame number must be in range, as it is not tested here.
KTFrameDictionary* KTFrameHolder::GetColourTable(uint32_t frame)
{
    const uint16_t d = m_frames[frame].dictionary;
    return d == NoDictionary ? nullptr : m_dictionaries[d].get();
}

// The pointer belongs to the frame and is good until the frame is released. A frame not marked as
// a bank frame is never fetched here: it counts as a hit, and without data the result is null.
const uint16_t* KTFrameHolder::GetFramePixels(uint32_t number)
{
    KTBankFrame& frame = m_frames[number];
    if (frame.bankFrame && !frame.data) {
        FetchFrame(number);
        ++m_fetchCount;
    } else {
        ++m_hitCount;
    }
    return frame.data.get();
}

// Tests the data by its format: a packed stream against the frame's size, coded data for its
// length and then for each code. It runs once per fetch, on data the frame does not hold yet.
void KTFrameHolder::CheckFrameData(uint32_t number, const KTBankFrame& frame, const uint16_t* data) const
{
    if (frame.dictionary == NoDictionary) {
        std::string reason;
        if (!CheckPackedStream(data, frame.size, frame.width, frame.height, reason))
            ReportError(true, "KTframeholder", __LINE__,
                        "%s: the stream of frame %u does not fit its frame: %s", BankName, number,
                        reason.c_str());
        return;
    }
    const uint64_t codes = uint64_t{CodesPerRow(frame.width)} * frame.height;
    // Each code takes two bytes: a frame of 6 x 3 has 2 codes a row, 6 in all, and needs 12 bytes.
    // Further bytes are accepted and not looked at.
    if (codes * 2 > frame.size)
        ReportError(true, "KTframeholder", __LINE__,
                    "%s: frame %u (%u x %u) needs %llu codes but has %u bytes", BankName, number, frame.width,
                    frame.height, static_cast<unsigned long long>(codes), frame.size);
    // ReplaceTable keeps this count, so codes that pass here still fit after a table has been
    // recoloured.
    const uint16_t entries = m_dictionaries[frame.dictionary]->EntryCount();
    for (uint64_t i = 0; i < codes; ++i)
        if (data[i] >= entries)
            ReportError(true, "KTframeholder", __LINE__, "%s: frame %u uses code %u of a table of %u entries",
                        BankName, number, data[i], entries);
}

bool KTFrameHolder::FetchFrame(uint32_t number)
{
    KTBankFrame& frame = m_frames[number];
    if (frame.data) return true;
    // Whole values, the last one padded with zero for an odd size.
    auto data = std::make_unique<uint16_t[]>((size_t{frame.size} + 1) / 2);
    // A frame of size 0 gets an array of no values, which is still not null, so it counts as
    // fetched. One without a source keeps the zeros make_unique put there.
    if (frame.size > 0 && frame.hasSource) {
        if (m_bankReadMode == 0) {
            // The bank's bytes are copied, so the frame's data is its own in both read modes.
            std::memcpy(data.get(), m_bankBase + frame.offset, frame.size);
        } else if (frame.offset > uint32_t(INT32_MAX) || m_bank.Seek(int32_t(frame.offset), 0) != 0 ||
                   m_bank.ReadWrite(data.get(), frame.size) < 0) {
            ReportError(true, "KTframeholder", __LINE__, "%s: frame %u cannot be read (%s)", BankName, number,
                        m_bank.ErrorText().c_str());
        }
    }
    // Runs before the data is stored, so that a frame holds data which has been through the check.
    CheckFrameData(number, frame, data.get());
    frame.data = std::move(data);
    return true;
}

bool KTFrameHolder::PreloadFrame(uint32_t number)
{
    const bool fetched = FetchFrame(number);
    // From here on ReleaseFrame and ReleaseAllFrames leave the data in memory.
    m_frames[number].bankFrame = 0;
    return fetched;
}

// Ends the use of pointers GetFramePixels gave for this frame. A preloaded frame keeps its data,
// and the result is true all the same.
bool KTFrameHolder::ReleaseFrame(uint32_t number)
{
    KTBankFrame& frame = m_frames[number];
    if (frame.bankFrame) frame.data.reset();
    return true;
}

void KTFrameHolder::ReleaseAllFrames()
{
    for (uint32_t i = 0; i < m_frames.size(); ++i) ReleaseFrame(i);
}

uint16_t KTFrameHolder::AddDictionary(std::vector<uint16_t> table, uint32_t checksum)
{
    // On a match the table passed in is dropped and the one held is used as it stands, with any
    // shadow colour or recolouring it has had since.
    for (size_t i = 0; i < m_dictionaries.size(); ++i)
        if (m_dictionaries[i]->Checksum() == checksum) return static_cast<uint16_t>(i);
    // Dictionary numbers are 16-bit, and 0xFFFF names none.
    if (m_dictionaries.size() >= NoDictionary)
        ReportError(true, "KTframeholder", __LINE__, "More than %u colour tables", unsigned{NoDictionary});
    // Drops the lowest green bit and moves red and green down by one. The key 0x07C0 becomes
    // 0x03E0, which is the key a converted dictionary tests for, and the shadow value 31 stays 31.
    const bool converted = BitDepth() == 15;
    if (converted)
        for (uint16_t& v : table) v = static_cast<uint16_t>(((v >> 6) << 5) | (v & 0x1F));
    m_dictionaries.push_back(std::make_unique<KTFrameDictionary>(std::move(table), checksum, converted));
    return static_cast<uint16_t>(m_dictionaries.size() - 1);
}

uint16_t KTFrameHolder::LoadGroup(uint16_t count, QFFile& file, const std::string& fileName)
{
    // An empty group takes no bytes from the file and gets no dictionary.
    if (count == 0) return NoDictionary;
    const uint32_t bytes = uint32_t{count} * EntryBytes;
    std::vector<uint16_t> table(size_t{count} * 4);
    if (file.ReadWrite(table.data(), bytes) < 0)
        ReportError(true, "KTframeholder", __LINE__, "%s: a colour table of %u entries ends early",
                    fileName.c_str(), unsigned{count});
    // Taken over the bytes as they are in the file, before green is replaced or the depth
    // converted, so the same table gives the same checksum on each kind of screen.
    const uint32_t checksum = static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(table.data()), static_cast<uInt>(bytes)));
    // On a 16-bit screen 0x07E0 would otherwise differ from the key 0x07C0 and be brightened and
    // tinted like a colour.
    for (uint16_t& v : table)
        if (v == KTFrameDictionary::PureGreen565) v = KTFrameDictionary::ColourKey565;
    return AddDictionary(std::move(table), checksum);
}

// Results are kept under the name as given. A file that cannot be opened or has a wrong size is
// not remembered and is tried again next time; an empty file is remembered as NoDictionary.
uint16_t KTFrameHolder::LoadGroupFile(const std::string& fileName)
{
    const auto cached = m_paletteFiles.find(fileName);
    if (cached != m_paletteFiles.end()) return cached->second;
    QFFile file;
    if (file.Open(fileName, QFFile::ModeRead) != 0) return NoDictionary;
    const uint32_t size = file.Size();
    // 20 bytes are refused, while 24 make 3 entries. The limit is tested on the full size, before
    // the count is cut to 16 bits.
    if (size % EntryBytes != 0 || size / EntryBytes > MaxPaletteEntries) {
        ReportError(false, "KTframeholder", __LINE__,
                    "%s: a palette of %u bytes is not a whole number of 8-byte entries up to %u entries",
                    fileName.c_str(), size, MaxPaletteEntries);
        return NoDictionary;
    }
    const uint16_t number = LoadGroup(static_cast<uint16_t>(size / EntryBytes), file, fileName);
    m_paletteFiles[fileName] = number;
    return number;
}

// Reads from the file's present position and leaves it after the stamp, whether or not it matches.
// The stamp compared with comes from Load, which has to run first.
bool KTFrameHolder::CheckIndexHeader(QFFile& file)
{
    uint32_t stamp = 0;
    return file.ReadWriteValue(stamp) >= 0 && stamp == m_bankStamp;
}

uint16_t KTFrameHolder::ShadowColour() const
{
    const KTSpriteWorld* world = KTSpriteWorld::Current();
    return world ? world->GetShadowColour() : kQFShadowMarker;
}

// Dictionaries added later still mark shadows with 31 until this runs again. Where the colour
// changes, the table as read becomes current, so brightness and tint are to be selected
// afterwards.
void KTFrameHolder::ApplyShadowColour()
{
    const uint16_t c = ShadowColour();
    for (const std::unique_ptr<KTFrameDictionary>& d : m_dictionaries) d->SetShadowColour(c);
}

bool KTFrameHolder::ComputeStatistics(KTFrameStatistics& statistics) const
{
    // Slots 1 and 3 hold the number and bytes of frames not in memory, 2 and 4 the same for those
    // in memory, and 0 the frames in memory without a source. The pool's used counts start at slot
    // 5, its free counts ClassCount further on.
    statistics = KTFrameStatistics{};
    uint32_t* v = statistics.values.data();
    for (const KTBankFrame& frame : m_frames) {
        if (frame.data) {
            ++v[2];
            v[4] += frame.size;
            if (!frame.hasSource) ++v[0];
        } else {
            ++v[1];
            v[3] += frame.size;
        }
    }
    m_pool.GetUsedEntryCounts(v + 5);
    m_pool.GetFreeEntryCounts(v + 5 + KTFramePool::ClassCount);
    return true;
}

bool KTFrameHolder::WriteStatistics(QFFile& file) const
{
    KTFrameStatistics s;
    ComputeStatistics(s);
    // Frames not in memory come first, then those in memory, each as number and bytes: one of 300
    // bytes out and one of 100 in give "1;300;1;100".
    const std::string line = std::to_string(s.values[1]) + ";" + std::to_string(s.values[3]) + ";" +
                             std::to_string(s.values[2]) + ";" + std::to_string(s.values[4]) + "\n";
    // ReadWrite takes a pointer it may write through, so it gets a copy that is not const.
    std::string bytes = line;
    return file.ReadWrite(bytes.data(), static_cast<uint32_t>(bytes.size())) >= 0;
}

void KTFrameHolder::DumpDictionary()
{
    // Without a draw manager the console messages are left out and the dump is still written.
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (draw) draw->ConsolePrint("Dumping first dictionary into dump.txt");
    QFFile file;
    if (file.Open("dump.txt", QFFile::ModeWrite) != 0) {
        ReportError(false, "KTframeholder", __LINE__, "dump.txt cannot be written (%s)",
                    file.ErrorText().c_str());
        return;
    }
    if (draw) draw->ConsolePrint("Dumping default.");
    std::string text = "Default dictionary\n";
    if (!m_dictionaries.empty()) {
        const KTFrameDictionary& d = *m_dictionaries[0];
        const uint32_t values = uint32_t{d.EntryCount()} * 4;
        char cell[8];
        for (uint32_t i = 0; i < values; ++i) {
            // Current is the table last selected, so a brightness level or tint in use is what
            // gets dumped. Four digits, the blank and the closing zero take 6 of the 8 bytes.
            std::snprintf(cell, sizeof cell, "%04x ", d.Current()[i]);
            text += cell;
            // Sixteen values, or four entries, make a line, and the last one is closed even when
            // short: 20 values give lines of 16 and 4.
            if (i % 16 == 15 || i + 1 == values) text += "\n";
        }
    }
    file.ReadWrite(text.data(), static_cast<uint32_t>(text.size()));
    file.Close();
}
