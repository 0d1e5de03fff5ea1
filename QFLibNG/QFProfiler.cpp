/*
 * Collects tick counts per named event, one value per row, and writes them as a
 * semicolon-separated table when the profiler is destroyed. Start and Stop add to an event's
 * running total, which EndRow stores as that row's value and clears. Event 0 is different: it
 * spans the time from BeginRow to EndRow. Rows without an EndRow do not reach the table.
 */
#include "QFLibNG/QFProfiler.h"

#include <algorithm>
#include <cstdio>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "platform/PlatformClock.h"

namespace {
QFProfiler* g_profiler = nullptr;

uint64_t Counter() { return platform::GetClock().PerformanceCounter(); }
}  // namespace

QFProfiler* QFProfiler::GetInstance()
{
    // The result of new is not needed: the constructor registers the object in g_profiler.
    if (!g_profiler) new QFProfiler("profile.csv");
    return g_profiler;
}

QFProfiler::QFProfiler(std::string fileName) : m_fileName(std::move(fileName))
{
    m_events.emplace_back().name = "Ze Sum";
    g_profiler = this;
}

QFProfiler::~QFProfiler()
{
    // A newer profiler may have taken the place, and must then stay registered.
    if (g_profiler == this) g_profiler = nullptr;
    WriteFile();
}

uint32_t QFProfiler::AddEvent(const std::string& name)
{
    Event& event = m_events.emplace_back();
    event.name = name;
    // The number of rows already finished: an event added after 3 rows has its first value in row
    // index 3.
    event.firstRow = m_rowLabels.size();
    return uint32_t(m_events.size() - 1);
}

bool QFProfiler::Start(uint32_t index)
{
    if (index >= m_events.size()) return false;
    Event& e = m_events[index];
    // Only the outermost pair is timed: starts at 100 and 120 with stops at 150 and 180 add 80.
    if (e.depth++ == 0) e.start = Counter();
    return true;
}

bool QFProfiler::Stop(uint32_t index)
{
    if (index >= m_events.size()) return false;
    Event& e = m_events[index];
    // A stop with nothing running is ignored: letting the depth wrap below zero would leave the
    // event silently unmeasured for the next pair.
    if (e.depth == 0) return true;
    if (--e.depth == 0) {
        e.accumulated += Counter() - e.start;
        e.start = 0;
    }
    return true;
}

bool QFProfiler::Set(uint32_t index, uint32_t value)
{
    if (index >= m_events.size()) return false;
    // Replaces the total, so a column can hold a plain number; it lasts until EndRow, and a later
    // Stop adds to it.
    m_events[index].accumulated = value;
    return true;
}

bool QFProfiler::BeginRow()
{
    m_pendingLabel.clear();
    m_events[0].start = Counter();
    return true;
}

bool QFProfiler::AppendRowLabel(const std::string& text)
{
    m_pendingLabel += text;
    return true;
}

bool QFProfiler::EndRow()
{
    m_rowLabels.push_back(m_pendingLabel);
    // Read once before the loop, so storing the values is not part of the row's time.
    const uint64_t now = Counter();
    for (size_t i = 0; i < m_events.size(); ++i) {
        Event& e = m_events[i];
        if (i == 0) {
            // Unsigned subtraction stays right when the low 32 bits wrap: from 0xFFFFFFF0 to 0x10
            // gives 32.
            e.values.push_back(int32_t(uint32_t(now) - uint32_t(e.start)));
            e.start = 0;
        } else {
            e.values.push_back(int32_t(uint32_t(e.accumulated)));
            e.start = 0;
            e.accumulated = 0;
        }
    }
    return true;
}

bool QFProfiler::Reset()
{
    // Events and their indices stay valid; firstRow returns to 0 to match the emptied row list.
    for (Event& e : m_events) {
        e.values.clear();
        e.firstRow = 0;
    }
    m_rowLabels.clear();
    return true;
}

void QFProfiler::WriteFile()
{
    // Pointers are sorted, not the events, whose positions are the indices callers hold.
    std::vector<const Event*> sorted;
    for (const Event& e : m_events) sorted.push_back(&e);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Event* a, const Event* b) { return a->name < b->name; });

    QFFile file;
    if (file.Open(m_fileName, QFFile::ModeWrite) != 0) {
        ReportError(false, "qfprofiler", __LINE__, "Unable to write log file in the QFProfiler");
        return;
    }
    std::string text = "#;Event;";
    for (const Event* e : sorted) text += e->name + ";";
    text += "\r\n";
    char number[32];
    for (size_t r = 0; r < m_rowLabels.size(); ++r) {
        std::snprintf(number, sizeof number, "%d;", int(r + 1));
        text += number;
        text += "\"" + m_rowLabels[r] + "\";";
        for (const Event* e : sorted) {
            // An event added after earlier rows has no value for them: an empty cell.
            if (r >= e->firstRow && r - e->firstRow < e->values.size()) {
                std::snprintf(number, sizeof number, "%d", e->values[r - e->firstRow]);
                text += number;
            }
            // Written for an empty cell as well, which keeps later columns under their names.
            text += ";";
        }
        text += "\r\n";
    }
    file.ReadWrite(text.data(), uint32_t(text.size()));
    file.Close();
}
