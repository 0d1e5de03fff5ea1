/*
 * Turns resource files into tables kept by id and hands their contents out under one lock.
 * AddResourceFile walks a file's chunks once, notes in m_chunks where each body starts and fills
 * the picture, cursor, text and sound tables; pictures flagged as on-demand are only read past at
 * this stage. The getters go through Lookup, which on a miss lets Recover seek back to the noted
 * position and read that body again with the same readers. Attached files stay open for this, so
 * the chunk table can hold plain pointers to them.
 */
#include "QFLibNG/QFResourceManager.h"

#include <algorithm>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFDrawManagerSurfaces.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFFileFields.h"
#include "QFLibNG/QFPicturePacked.h"

namespace {

const char* const kSource = "QFResourceManager";
QFResourceManager* g_instance = nullptr;

// The first character lands in the lowest byte: "PIC " becomes 0x20434950. TagText takes the bytes
// out in the same order.
constexpr uint32_t MakeTag(const char (&t)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(t[3])) << 24);
}

constexpr uint32_t kNPTF = MakeTag("NPTF"), kSLID = MakeTag("SLID"), kBTTN = MakeTag("BTTN"),
                   kRDO = MakeTag("RDO "), kTOGL = MakeTag("TOGL"), kPIC = MakeTag("PIC "),
                   kPICC = MakeTag("PICC"), kCUR = MakeTag("CUR "), kTEXT = MakeTag("TEXT"),
                   kWAVE = MakeTag("WAVE");

// State count of the control kinds; 0 for the other tags.
uint32_t StateCount(uint32_t tag)
{
    if (tag == kNPTF || tag == kSLID) return 6;
    if (tag == kBTTN) return 4;
    if (tag == kRDO) return 7;
    if (tag == kTOGL) return 5;
    return 0;
}

// Release passes over the other tags without a message, so sliders, radio buttons, cursors and
// both kinds of string table stay in memory once read.
bool Releasable(uint32_t tag)
{
    return tag == kNPTF || tag == kPIC || tag == kPICC || tag == kTOGL || tag == kBTTN;
}

std::string TagText(uint32_t tag)
{
    // The tag comes from the file and may hold any bytes, so those outside printable ASCII are
    // shown as '?' in the message.
    std::string s;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>(tag >> (8 * i));
        s += (c >= 32 && c < 127) ? c : '?';
    }
    return s;
}

// The smallest picture record: its header.
constexpr uint32_t kMinRecord = QFPicturePacked::kHeaderSize;

}  // namespace

namespace {
QFSurfaceHost* ProcessSurfaces()
{
    QFDrawManager* drawManager = QFDrawManager::GetInstance();
    if (!drawManager) ReportError(true, kSource, __LINE__, "The resource manager needs the draw manager");
    return new QFDrawManagerSurfaces(*drawManager);
}
}  // namespace

// m_ownHost is declared before m_host and is therefore initialised first; swapping the two members
// would bind the reference through an empty pointer.
QFResourceManager::QFResourceManager() : m_ownHost(ProcessSurfaces()), m_host(*m_ownHost)
{
    g_instance = this;
}

// The host is borrowed: it must outlive the manager, and m_ownHost stays empty. The manager
// constructed last is the one GetInstance returns.
QFResourceManager::QFResourceManager(QFSurfaceHost& host) : m_host(host) { g_instance = this; }

QFResourceManager::~QFResourceManager()
{
    std::lock_guard guard(m_lock);
    for (auto& f : m_files) f->Close();
    for (auto& f : m_partFiles) f->Close();
    // Destroying an older manager must not unregister a newer one that has taken its place.
    if (g_instance == this) g_instance = nullptr;
}

QFResourceManager* QFResourceManager::GetInstance() { return g_instance; }

bool QFResourceManager::AddResourceFile(const std::string& fileName)
{
    std::lock_guard guard(m_lock);
    auto file = std::make_unique<QFFile>();
    if (file->Open(fileName, QFFile::ModeRead) != 0) return false;
    char magic[4] = {};
    uint32_t version = 0;
    if (!qffields::ReadBytes(*file, magic, 4) || std::string(magic, 4) != "QRES") {
        ReportError(false, kSource, __LINE__,
                    "Tried to add a file which is not a resource to the resource manager");
        return false;
    }
    if (!qffields::Read(*file, version) || version != kVersion) {
        ReportError(false, kSource, __LINE__, "Unsupported version of the resource file");
        return false;
    }
    file->SetVersion(version);
    // A failure part way keeps what was read before it. Chunks already noted point at this file,
    // so it moves to m_partFiles and stays open; if no chunk refers to it, the unique_ptr destroys
    // it on return.
    if (!ReadChunks(*file, fileName)) {
        const QFFile* raw = file.get();
        const bool used =
            std::any_of(m_chunks.begin(), m_chunks.end(), [raw](auto& c) { return c.second.file == raw; });
        if (used) m_partFiles.push_back(std::move(file));
        return false;
    }
    m_files.push_front(std::move(file));
    return true;
}

bool QFResourceManager::ReadChunks(QFFile& file, const std::string& fileName)
{
    // The layout is a 32-bit chunk count, then for each chunk its tag, its id and its body. No
    // body length is stored, so the next chunk is found only by reading the present body to its
    // exact end, and an unknown tag has to stop the whole file.
    uint32_t count = 0;
    if (!qffields::Read(file, count)) {
        ReportError(false, kSource, __LINE__, "Resource file '%s' is cut short before its chunk count",
                    fileName.c_str());
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t tag = 0, id = 0;
        if (!qffields::Read(file, tag) || !qffields::Read(file, id)) {
            ReportError(false, kSource, __LINE__, "Resource file '%s' is cut short at chunk %u of %u",
                        fileName.c_str(), i, count);
            return false;
        }
        // ReadPicture is not given the id and takes it from here for its message.
        m_currentId = id;
        m_knownIds.insert(id);
        const bool known =
            tag == kPIC || tag == kPICC || tag == kCUR || tag == kTEXT || tag == kWAVE || StateCount(tag);
        if (!known) {
            ReportError(false, kSource, __LINE__, "Unsupported resource type in resource file (%s)",
                        TagText(tag).c_str());
            return false;
        }
        // The first record of an id is kept; a repeated id is read past, making nothing.
        const bool repeated = m_chunks.count(id) != 0;
        // The position must be taken before ReadBody moves it: it is the first byte after tag and
        // id, where Recover seeks to. Since the first record of an id wins, a file attached later
        // cannot replace a resource of an earlier one.
        if (!repeated) m_chunks[id] = {&file, static_cast<int32_t>(file.Position()), tag};
        std::string reason;
        if (!ReadBody(file, tag, id, repeated ? Pass::Skip : Pass::First, reason)) {
            // Without this, Recover would return to a body already known to be bad. A repeated id
            // keeps its entry, which belongs to the earlier, good record.
            if (!repeated) m_chunks.erase(id);
            ReportError(false, kSource, __LINE__, "Bad resource %u (%s) in '%s': %s", id,
                        TagText(tag).c_str(), fileName.c_str(), reason.c_str());
            return false;
        }
    }
    return true;
}

bool QFResourceManager::ReadBody(QFFile& file, uint32_t tag, uint32_t id, Pass pass, std::string& reason)
{
    if (tag == kTEXT || tag == kWAVE) return ReadStrings(file, tag, id, pass, reason);
    return ReadPictures(file, tag, id, pass, reason);
}

bool QFResourceManager::ReadPicture(QFFile& file, bool makeSurface, uint32_t placement, int32_t& surface,
                                    std::string& reason)
{
    // 0 stands for "no surface" in the slot tables; FreeSurfaces and GetResourceSize pass over it.
    surface = 0;
    // Reading past still needs the record's header, because its last field holds the number of
    // stored bytes to skip.
    if (!makeSurface) {
        uint16_t width = 0, height = 0;
        uint32_t compression = 0, stored = 0;
        if (!qffields::Read(file, width) || !qffields::Read(file, height) ||
            !qffields::Read(file, compression) || !qffields::Read(file, stored) ||
            !qffields::Skip(file, stored)) {
            reason = "a picture record is cut short";
            return false;
        }
        return true;
    }
    QFPicturePacked picture;
    if (!picture.Read(file)) {
        reason = picture.LastError();
        return false;
    }
    const int32_t id = m_host.CreateSurface(picture.Width(), picture.Height(), placement);
    // A failed surface does not make the file bad: the record has been read to its end, so reading
    // goes on and the slot stays 0.
    if (id < 0) {
        ReportError(false, kSource, __LINE__, "Unable to make a surface of %ux%u for resource %u",
                    picture.Width(), picture.Height(), m_currentId);
        return true;
    }
    picture.BlitToSurface(m_host, id);
    picture.ReleaseData();
    surface = id;
    return true;
}

bool QFResourceManager::ReadPictures(QFFile& file, uint32_t tag, uint32_t id, Pass pass, std::string& reason)
{
    // Each kind starts with flags. Controls follow with a mask of the states present, and their
    // count comes from the tag; a single picture has neither; a list stores its count, and a
    // cursor puts style, hot spot and delay before that count.
    uint32_t flags = 0, mask = 0, count = 0;
    uint16_t style = 0, hotX = 0, hotY = 0, delay = 0;
    bool ok = qffields::Read(file, flags);
    const uint32_t states = StateCount(tag);
    if (states) {
        ok = ok && qffields::Read(file, mask);
        count = states;
    } else if (tag == kPIC) {
        count = 1;
        mask = 1;
    } else {
        if (tag == kCUR)
            ok = ok && qffields::Read(file, style) && qffields::Read(file, hotX) &&
                 qffields::Read(file, hotY) && qffields::Read(file, delay);
        ok = ok && qffields::Read(file, count);
        // Each record takes at least its header: a larger count cannot be in the file.
        if (ok && count > qffields::Remaining(file) / kMinRecord) {
            reason = "the picture count " + std::to_string(count) + " runs past the end of the file";
            return false;
        }
        mask = 0xFFFFFFFF;
    }
    if (!ok) {
        reason = "the body is cut short";
        return false;
    }
    // The cursor has no on-demand flag: its first reading makes its surfaces.
    const bool onDemand = tag != kCUR && (flags & 1) != 0;
    // An on-demand picture makes nothing in its first pass and gets no entry in m_pictures. The
    // first getter to ask for it misses, and Recover reads it with Pass::Recovery, which ignores
    // the flag.
    const bool make = pass == Pass::Recovery || (pass == Pass::First && !onDemand);
    uint32_t placement = 0;
    if (states && tag != kTOGL) placement = (flags & 2) ? 2 : 1;
    // For lists and cursors the check above has also bounded this allocation by the file's size.
    std::vector<int32_t> slots(count, 0);
    for (uint32_t i = 0; i < count; ++i) {
        // An absent state has no record in the file and keeps slot 0: a BTTN with mask 0101 binary
        // reads two records, for states 0 and 2. The test for i < 32 keeps the shift defined;
        // pictures from the 33rd on are always read.
        if (i < 32 && !(mask & (1u << i))) continue;
        if (!ReadPicture(file, make, placement, slots[i], reason)) {
            // The surfaces made for the earlier slots are not yet in m_pictures, so they would be
            // lost here.
            FreeSurfaces(slots);
            return false;
        }
    }
    if (make) {
        if (!m_pictures.emplace(id, std::move(slots)).second) FreeSurfaces(slots);
        if (tag == kCUR)
            m_cursors[id] = {QFGeoPoint2D(static_cast<float>(hotX), static_cast<float>(hotY)), style, delay};
    }
    return true;
}

bool QFResourceManager::ReadStrings(QFFile& file, uint32_t tag, uint32_t id, Pass pass, std::string& reason)
{
    const bool wave = tag == kWAVE;
    // Lengths count characters, not bytes: one byte each for sound names, two for UTF-16 texts.
    const uint32_t unit = wave ? 1 : 2;
    uint32_t unused = 0;
    uint16_t count = 0;
    if (!qffields::Read(file, unused) || !qffields::Read(file, count)) {
        reason = "the table's count is cut short";
        return false;
    }
    std::vector<std::u16string> texts;
    std::vector<std::string> names;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t length = 0;
        // Checked before the string is allocated, so a false length cannot ask for more than the
        // file holds, and the reads below find their bytes present.
        if (!qffields::Read(file, length) || qffields::Remaining(file) < uint32_t(length) * unit) {
            reason = "string " + std::to_string(i) + " is cut short";
            return false;
        }
        uint16_t kept = length;
        if (length > kMaxStringLength) {
            ReportError(false, kSource, __LINE__,
                        wave ? "String size is greater than 4kb, truncating"
                             : "String size is greater than 8kb, truncating");
            kept = kMaxStringLength;
        }
        if (wave) {
            std::string s(kept, '\0');
            qffields::ReadBytes(file, s.data(), kept);
            names.push_back(std::move(s));
        } else {
            std::u16string s(kept, u'\0');
            for (auto& c : s) {
                uint16_t v = 0;
                qffields::Read(file, v);
                c = static_cast<char16_t>(v);
            }
            texts.push_back(std::move(s));
        }
        // The cut-off tail must still be passed to reach the next string: a text of 5000 units
        // keeps 4096 and skips 904 x 2 = 1808 bytes.
        if (!qffields::Skip(file, (uint32_t(length) - kept) * unit)) {
            reason = "string " + std::to_string(i) + " is cut short";
            return false;
        }
    }
    // Stored only after the last string was read, so a table cut short leaves no partial entry.
    if (pass != Pass::Skip) {
        if (wave)
            m_sounds.emplace(id, std::move(names));
        else
            m_texts.emplace(id, std::move(texts));
    }
    return true;
}

void QFResourceManager::FreeSurfaces(const std::vector<int32_t>& surfaces)
{
    for (int32_t s : surfaces)
        if (s != 0) m_host.DeleteSurface(s);
}

void QFResourceManager::ForgetPictures(uint32_t id)
{
    // Surface ids handed out earlier for this resource are invalid afterwards. The chunk entry
    // stays, which lets Lookup read the pictures again.
    auto it = m_pictures.find(id);
    if (it == m_pictures.end()) return;
    FreeSurfaces(it->second);
    m_pictures.erase(it);
}

bool QFResourceManager::Recover(uint32_t id)
{
    std::lock_guard guard(m_lock);
    auto it = m_chunks.find(id);
    if (it == m_chunks.end()) {
        ReportError(false, kSource, __LINE__, "Asking to recover a resource with unknow id");
        return false;
    }
    const QFResourceChunk chunk = it->second;
    // Sound-name tables are never released, so there is nothing to read again.
    if (chunk.tag == kWAVE) return false;
    // The readers store with emplace, which does not overwrite, so the old entries have to go
    // first. If the seek or the reading then fails, the resource stays out of memory until a later
    // request succeeds.
    ForgetPictures(id);
    m_texts.erase(id);
    if (chunk.file->Seek(chunk.bodyPosition, 0) != 0) return false;
    m_currentId = id;
    std::string reason;
    if (!ReadBody(*chunk.file, chunk.tag, id, Pass::Recovery, reason)) {
        ReportError(false, kSource, __LINE__, "Unable to read resource %u again: %s", id, reason.c_str());
        return false;
    }
    return true;
}

void QFResourceManager::Release(uint32_t id)
{
    // The "no resource" id is accepted silently, so callers may release an id they never set.
    if (id == kNoResource) return;
    std::lock_guard guard(m_lock);
    auto it = m_chunks.find(id);
    if (it == m_chunks.end()) {
        ReportError(false, kSource, __LINE__, "Asking to recover a resource with unknow id");
        return;
    }
    if (Releasable(it->second.tag)) ForgetPictures(id);
}

template <class Map>
typename Map::mapped_type* QFResourceManager::Lookup(Map& map, uint32_t id)
{
    // Call with m_lock held and use the pointer only while it is: a later Recover or Release may
    // erase the entry. Recover locks again on the same thread, which the recursive mutex allows.
    auto it = map.find(id);
    if (it != map.end()) return &it->second;
    if (Recover(id)) {
        it = map.find(id);
        // A successful Recover can still miss here when the id is of another kind: GetText on a
        // picture's id remakes the pictures, finds no text and returns null.
        if (it != map.end()) return &it->second;
    }
    ReportError(false, kSource, __LINE__, "Unable to recover a resource");
    return nullptr;
}

uint32_t QFResourceManager::GetStateCount(uint32_t id)
{
    std::lock_guard guard(m_lock);
    const auto* slots = Lookup(m_pictures, id);
    // Counts slots, not surfaces: a control answers its full state count even where the mask left
    // states out.
    return slots ? static_cast<uint32_t>(slots->size()) : 0;
}

bool QFResourceManager::GetStateSurface(uint32_t id, uint32_t index, int32_t& surface)
{
    std::lock_guard guard(m_lock);
    const auto* slots = Lookup(m_pictures, id);
    if (!slots) return false;
    // An unknown id leaves surface untouched, while a bad index sets it to 0. A state absent from
    // the file returns true with surface 0, so callers have to test both.
    if (index >= slots->size()) {
        surface = 0;
        return false;
    }
    surface = (*slots)[index];
    return true;
}

bool QFResourceManager::GetStateSurfaceUnchecked(uint32_t id, uint32_t index, int32_t& surface)
{
    // Callers pass only valid indexes; a bad one still must not read past the slots.
    return GetStateSurface(id, index, surface);
}

bool QFResourceManager::GetResourceSize(uint32_t id, QFGeoPoint2D& size)
{
    std::lock_guard guard(m_lock);
    const auto* slots = Lookup(m_pictures, id);
    if (!slots) return false;
    size = QFGeoPoint2D();
    bool any = false;
    for (int32_t s : *slots) {
        if (s == 0) continue;
        any = true;
        // Width and height are maximised separately: states of 20x10 and 15x30 give 20x30, a size
        // that no single state need have.
        size.x = std::max(size.x, static_cast<float>(m_host.GetSurfaceWidth(s)));
        size.y = std::max(size.y, static_cast<float>(m_host.GetSurfaceHeight(s)));
    }
    return any;
}

QFGeoPoint2D QFResourceManager::GetPoint(uint32_t id)
{
    std::lock_guard guard(m_lock);
    const auto* cursor = Lookup(m_cursors, id);
    return cursor ? cursor->hotSpot : QFGeoPoint2D();
}

uint16_t QFResourceManager::GetCursorStyle(uint32_t id)
{
    std::lock_guard guard(m_lock);
    const auto* cursor = Lookup(m_cursors, id);
    return cursor ? cursor->style : 0;
}

uint16_t QFResourceManager::GetCursorDelay(uint32_t id)
{
    std::lock_guard guard(m_lock);
    const auto* cursor = Lookup(m_cursors, id);
    return cursor ? cursor->delay : 0;
}

bool QFResourceManager::GetText(uint32_t id, uint32_t index, std::u16string& text)
{
    std::lock_guard guard(m_lock);
    const auto* table = Lookup(m_texts, id);
    if (!table || index >= table->size()) return false;
    // The text is copied out, so the caller's string stays valid when the table is erased later.
    text = (*table)[index];
    return true;
}

bool QFResourceManager::GetSoundName(uint32_t id, uint32_t index, std::string& name)
{
    std::lock_guard guard(m_lock);
    const auto* table = Lookup(m_sounds, id);
    if (!table || index >= table->size()) return false;
    name = (*table)[index];
    return true;
}

bool QFResourceManager::ResourceExists(uint32_t id)
{
    std::lock_guard guard(m_lock);
    // Answers from the ids met while attaching files and reads nothing, so on-demand and released
    // pictures count as existing.
    return m_texts.count(id) != 0 || m_knownIds.count(id) != 0;
}
