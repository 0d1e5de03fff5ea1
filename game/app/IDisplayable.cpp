#include "game/app/IDisplayable.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/IWorldFrameClock.h"

bool IDisplayable::SetDisplayed(bool displayed, bool reset)
{
    if (reset) {
        m_displayValue = displayed ? 100 : kHidingBit;
        m_frameStamp = IWorldFrameClock::CurrentFrame();
    }
    m_displayed = displayed ? 1 : 0;
    m_everDisplayed |= m_displayed;
    return m_everDisplayed != 0;
}

void IDisplayable::UpdateFade(bool towardsShown)
{
    const uint8_t direction = m_displayValue & kHidingBit;
    uint8_t v = m_displayValue & kValueMask;
    if (towardsShown) {
        if (v <= 99) v = v >= 81 ? 100 : v + 20;
    } else if (v >= 1) {
        // Fast down to 60, then one step on every fifth frame.
        if (v >= 61)
            v -= 5;
        else if (IWorldFrameClock::CurrentFrame() % 5 == 0)
            v -= 1;
    }
    m_displayValue = direction | v;
}

uint8_t IDisplayable::UpdateDisplayState()
{
    const bool target = m_forced || m_displayed;
    if (target && m_displayValue == 100) return 100;
    const uint32_t frame = IWorldFrameClock::CurrentFrame();
    if (frame != m_frameStamp) {
        // All missed frames but the last run in the old direction, the last one in the new.
        uint32_t missed = frame - m_frameStamp;
        bool direction = (m_displayValue & kHidingBit) == 0;
        m_displayValue &= kValueMask;
        while (missed > 0) {
            if (missed == 1 && target != direction) {
                if (target && m_displayValue < 20) m_displayValue = 20;
                direction = target;
            }
            const uint8_t before = m_displayValue;
            UpdateFade(direction);
            // Once a step changes nothing (the value saturated, or a slow fade-out waits for a
            // fifth frame that cannot come within this catch-up), every further step in the same
            // direction would change nothing either: go straight to the last one.
            if (missed > 2 && m_displayValue == before) missed = 2;
            --missed;
        }
        if (!target) m_displayValue |= kHidingBit;
        m_frameStamp = frame;
    }
    return m_forced ? 100 : (m_displayValue & kValueMask);
}

bool IDisplayable::Serialize(QFFile& file)
{
    struct Field {
        void* data;
        uint32_t size;
    } fields[] = {
        {&m_frameStamp, 4}, {&m_displayValue, 1}, {&m_displayed, 1}, {&m_forced, 1}, {&m_everDisplayed, 1}};
    for (const Field& f : fields) {
        if (file.ReadWrite(f.data, f.size) != 0) {
            return ReportError(false, "IDisplayable", __LINE__, "Serialize failed reason is %s",
                               file.ErrorText().c_str());
        }
    }
    // Flags from a file may hold any byte; they mean set or clear.
    m_displayed = m_displayed != 0;
    m_forced = m_forced != 0;
    m_everDisplayed = m_everDisplayed != 0;
    return true;
}
