#pragma once
// A development aid: measures named stretches of code with the performance counter and writes
// one row per measured period, one column per event, to a semicolon-separated table when it is
// destroyed. Nothing in the game's own flow calls it.

#include <cstdint>
#include <string>
#include <vector>

class QFProfiler {
public:
    static QFProfiler* GetInstance();

    explicit QFProfiler(std::string fileName);
    virtual ~QFProfiler();
    QFProfiler(const QFProfiler&) = delete;
    QFProfiler& operator=(const QFProfiler&) = delete;

    uint32_t AddEvent(const std::string& name);
    bool Start(uint32_t index);
    bool Stop(uint32_t index);
    bool Set(uint32_t index, uint32_t value);
    bool BeginRow();
    bool AppendRowLabel(const std::string& text);
    bool EndRow();
    bool Reset();

private:
    struct Event {
        std::string name;
        uint64_t start = 0;
        uint64_t accumulated = 0;
        uint16_t depth = 0;
        std::vector<int32_t> values;  // of the rows from firstRow on
        size_t firstRow = 0;          // rows recorded before the event was added
    };

    void WriteFile();

    std::vector<Event> m_events;
    std::vector<std::string> m_rowLabels;
    std::string m_fileName;
    std::string m_pendingLabel;
};
