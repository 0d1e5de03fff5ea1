#pragma once
// The base of everything drawn in the mission's scene. Besides what the depth-sorted drawing
// needs, it keeps a display value from 0 (not shown) to 100 (fully shown) that fades objects in
// and out over world frames, and catches up when an object was not updated for a while.

#include <cstdint>

class QFFile;

class IDisplayable {
public:
    static constexpr uint8_t kValueMask = 0x7F;
    // Set when the object was heading to hidden at its last update.
    static constexpr uint8_t kHidingBit = 0x80;

    virtual ~IDisplayable() = default;

    virtual void Display() = 0;
    // The display state only; no class signature.
    virtual bool Serialize(QFFile& file);
    virtual float GetDepth() = 0;
    // Equal depths are neither behind nor in front.
    virtual bool IsBehind(IDisplayable& other) { return other.GetDepth() > GetDepth(); }
    virtual bool IsInFront(IDisplayable& other) { return other.GetDepth() < GetDepth(); }

    // With reset the value jumps to its end (100, or 0 heading to hidden) at the current frame.
    // Returns whether the object was ever displayed.
    bool SetDisplayed(bool displayed, bool reset);
    // The value (0..100) to draw with this frame.
    uint8_t UpdateDisplayState();
    bool IsDisplayed() const { return m_forced || m_displayed || (m_displayValue & kValueMask) != 0; }
    void UpdateFade(bool towardsShown);

    uint32_t FrameStamp() const { return m_frameStamp; }
    uint8_t StoredDisplayValue() const { return m_displayValue; }
    bool IsForced() const { return m_forced != 0; }
    bool IsEverDisplayed() const { return m_everDisplayed != 0; }

protected:
    // A forced object counts as displayed and reports 100 whatever its value.
    void SetForced(bool forced) { m_forced = forced ? 1 : 0; }

private:
    uint32_t m_frameStamp = 0;
    uint8_t m_displayValue = 0;
    uint8_t m_forced = 0;
    uint8_t m_displayed = 0;
    uint8_t m_everDisplayed = 0;
};
