#pragma once
// A sequence: commands started group by group. Every command of one group starts together; the
// next group starts when each command of the current one is done. The sequence owns its
// commands; the manager owns the sequences registered with it, and an owner (a movement, an
// actor) keeps a follow-up sequence as a plain container until it hands it over.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/sequences/KTSequenceElement.h"

class QFFile;

class KTSequence {
public:
    KTSequence();
    virtual ~KTSequence();
    KTSequence(const KTSequence&) = delete;
    KTSequence& operator=(const KTSequence&) = delete;

    int32_t Id() const { return m_id; }
    // Appends the command; it belongs to this sequence and follows the last one.
    KTSequenceElement& AddElement(std::unique_ptr<KTSequenceElement> element);
    uint32_t ElementCount() const { return static_cast<uint32_t>(m_elements.size()); }
    KTSequenceElement& ElementAt(uint32_t i) { return *m_elements[i]; }
    // Appends an order to the command (for the builders).
    static KTOrder& AddOrder(KTSequenceElement& command, uint32_t action) { return command.AddOrder(action); }

    // Starts the first group (once); an empty sequence starts nothing.
    void Start();
    void StartNextGroup();
    // A command of the current group is done.
    void OnElementDone();
    // No command is new, running or waiting.
    bool IsFinished() const;
    bool Started() const { return m_started != 0; }

    // The sequence as a container: its counters and its commands, each after its kind byte. A
    // read rebuilds the commands' links in list order; a kind outside 0 to 4 fails the read.
    bool Serialize(QFFile& file);

private:
    int32_t m_id;
    std::vector<std::unique_ptr<KTSequenceElement>> m_elements;
    int32_t m_cursor = 0;
    int32_t m_currentGroup = 0;
    int32_t m_pending = 0;
    uint8_t m_started = 0;
};
