/*
 * Runs a list of commands one run of equal group numbers at a time. Start launches the first run;
 * each OnElementDone lowers a pending count, and its fall to zero launches the next. The cursor
 * stands at the first command not yet launched, or at the list's end. Serialize carries these
 * counters along with the commands, so a loaded sequence goes on from where it stood.
 */
#include "game/sequences/KTSequence.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/sequences/KTSequenceManager.h"

namespace {
int32_t g_nextSequenceId = 1;

bool Failed(QFFile& file)
{
    return ReportError(false, "KTsequence", __LINE__, "Serialize failed reason is %s",
                       file.ErrorText().c_str());
}
}  // namespace

KTSequence::KTSequence() : m_id(g_nextSequenceId++) {}

int32_t KTSequence::NextId() { return g_nextSequenceId; }
void KTSequence::ResetIds(int32_t next) { g_nextSequenceId = next; }

KTSequence::~KTSequence() = default;

// To be called once for each element: a second call would count a live one twice, and IsFinished
// would then never see the count return to zero.
void KTSequence::List(KTSequenceElement& element)
{
    element.m_listedIn = this;
    if (KTCommandState::IsLive(element.state)) ++m_live;
}

KTSequenceElement& KTSequence::AddElement(std::unique_ptr<KTSequenceElement> element)
{
    if (!m_elements.empty()) m_elements.back()->next = element.get();
    element->sequence = this;
    List(*element);
    m_elements.push_back(std::move(element));
    // The holder hears of the element once it is in the list. The local pointer is empty after the
    // move, hence back().
    if (m_holder) m_holder->OnElementAdded(*m_elements.back());
    return *m_elements.back();
}

void KTSequence::Start()
{
    if (m_started) return;
    m_started = 1;
    if (m_cursor < static_cast<int32_t>(m_elements.size())) StartNextGroup();
}

void KTSequence::StartNextGroup()
{
    const int32_t count = static_cast<int32_t>(m_elements.size());
    if (m_cursor >= count) return;
    m_currentGroup = m_elements[m_cursor]->group;
    const int32_t first = m_cursor;
    // The whole run is counted before any of it starts, so a command that ends at once cannot
    // bring the pending count to zero early. Only neighbours are compared: groups 3, 3, 4, 3 from
    // cursor 0 give a run of two, with cursor and count at 2, and the last 3 later forms a run of
    // its own.
    while (m_cursor < count && m_elements[m_cursor]->group == m_currentGroup) {
        ++m_cursor;
        ++m_pending;
    }
    // A command that ends as it starts may start the next group from inside this loop, which
    // moves the cursor on: this loop starts its own group only.
    const int32_t last = m_cursor;
    KTSequenceManager* manager = KTSequenceManager::Current();
    for (int32_t i = first; i < last; ++i) {
        KTSequenceElement& element = *m_elements[i];
        if (element.state == KTCommandState::Ended) continue;
        if (element.commandClass == 9)
            element.StartDirect();
        else if (manager == m_holder && manager)
            manager->QueueHeldElement(element);
        else if (manager)
            manager->QueueElement(element);
        else if (!element.DispatchImmediate())
            element.StartDirect();
    }
}

void KTSequence::OnElementDone()
{
    // With two commands pending, the first call leaves 1 and the second starts the next group. A
    // call with none pending is ignored, so the count cannot go negative or start a group twice.
    if (m_pending > 0 && --m_pending == 0) StartNextGroup();
}

bool KTSequence::Serialize(QFFile& file, bool withLinks)
{
    SerializeClassSignature(file, "KTSequence");
    if (file.IsReading())
        if (KTSequenceManager* manager = KTSequenceManager::Current()) manager->RegisterLoaded(*this);
    uint32_t count = ElementCount();
    if (file.ReadWriteValue(m_started) < 0 || file.ReadWriteValue(m_currentGroup) < 0 ||
        file.ReadWriteValue(m_pending) < 0 || file.ReadWriteValue(m_cursor) < 0 ||
        file.ReadWriteValue(m_id) < 0 || file.ReadWriteValue(count) < 0)
        return Failed(file);
    if (file.IsReading()) {
        // Each command takes well over 16 bytes: a count the file cannot hold is refused.
        const int64_t left = static_cast<int64_t>(file.Size()) - static_cast<int64_t>(file.Position());
        // A count of 100 needs 1600 bytes left. The product is taken in 64 bits, so a huge count
        // cannot wrap round and pass.
        if (static_cast<int64_t>(count) * 16 > left)
            return ReportError(false, "KTsequence", __LINE__, "Serialize failed reason is %s",
                               "more commands than the file holds");
        m_elements.clear();
        m_live = 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t kind = file.IsReading() ? 0 : m_elements[i]->kind;
        if (file.ReadWriteValue(kind) < 0) return Failed(file);
        if (file.IsReading()) {
            std::unique_ptr<KTSequenceElement> element = MakeEmptySequenceElement(kind);
            if (!element)
                return ReportError(false, "KTsequence", __LINE__, "Serialize failed reason is %s",
                                   "a command of an unknown kind");
            const bool read = element->Serialize(file, withLinks);
            // The links came with the record or are rebuilt below: appending sets none. An
            // element whose read failed is kept too: the manager's fix-up may fill its slots.
            element->sequence = this;
            // Listed only after its record is read, because the live count goes by the state the
            // element has at this moment.
            List(*element);
            m_elements.push_back(std::move(element));
            if (!read) return false;
        } else if (!m_elements[i]->Serialize(file, withLinks)) {
            return false;
        }
    }
    if (file.ReadWriteValue(m_running) < 0) return Failed(file);
    if (file.IsReading() && !withLinks)
        for (size_t i = 0; i < m_elements.size(); ++i)
            m_elements[i]->next = i + 1 < m_elements.size() ? m_elements[i + 1].get() : nullptr;
    // A cursor equal to the count is valid: the last group has been started. A negative one would
    // pass StartNextGroup's test against the count and index outside the list.
    if (m_cursor < 0 || m_cursor > static_cast<int32_t>(count) || m_pending < 0)
        return ReportError(false, "KTsequence", __LINE__, "Serialize failed reason is %s",
                           "the counters lie outside the commands");
    return true;
}

bool KTSequence::SerializeStaticStuff(QFFile& file)
{
    SerializeClassSignature(file, "KTSequence::SerializeStaticStuff");
    return file.ReadWriteValue(g_nextSequenceId) < 0 ? Failed(file) : true;
}
