#pragma once
// The six icons shown above the head of the element being drawn: one table shared by every
// element, filled anew for each one (every record hidden, then the element's own operation
// shows what applies) and drawn stacked upwards above its head.

#include <array>
#include <cstdint>

struct KTOverheadIcon {
    uint8_t hidden = 1;
    uint16_t picture = 0;  // the resource picture's id
    uint16_t frame = 0;
};

class KTOverheadIcons {
public:
    static constexpr uint32_t Count = 6;
    // What the records are used for.
    static constexpr uint32_t Stun = 0;       // the stars of an unconscious human
    static constexpr uint32_t Attention = 1;  // a soldier's attention meter, an object's bubble
    static constexpr uint32_t Status = 2;     // the legal status, a soldier in a fight
    static constexpr uint32_t Queue = 3;      // witnessed acts, evidence
    static constexpr uint32_t Speak = 4;      // a speak message
    static constexpr uint32_t Escort = 5;     // an escortable civilian without an escort

    // The world's one table.
    static KTOverheadIcons& Get();

    void HideAll()
    {
        for (KTOverheadIcon& record : m_records) record.hidden = 1;
    }
    void Show(uint32_t record, uint16_t picture, uint16_t frame)
    {
        if (record < Count) m_records[record] = {0, picture, frame};
    }
    const KTOverheadIcon& At(uint32_t record) const { return m_records[record < Count ? record : 0]; }

private:
    std::array<KTOverheadIcon, Count> m_records{};
};
