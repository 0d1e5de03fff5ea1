/*
 * Drives the blinking and the redraw economy of the map's picture buttons. CollectDraw first lets
 * BlinkStep move the phase on, then asks the base class for a record, and GetState turns the phase
 * into the look to show. A phase change runs through the virtual Invalidate, so it reaches the
 * children too.
 */
#include "game/ui/KTMenuFocusPicture.h"

#include "platform/PlatformClock.h"

KTMenuFocusPicture::~KTMenuFocusPicture() = default;

KTMenuBlinkPicture::KTMenuBlinkPicture() : m_lastToggle(platform::GetClock().TickCount()) {}

KTMenuBlinkPicture::~KTMenuBlinkPicture() = default;

void KTMenuBlinkPicture::AddChild(QFControl* control)
{
    if (control) m_children.push_back(control);
}

void KTMenuBlinkPicture::Update()
{
    KTMenuFocusPicture::Update();
    for (QFControl* child : m_children)
        if (child->IsVisible()) child->Update();
}

void KTMenuBlinkPicture::Invalidate()
{
    KTMenuFocusPicture::Invalidate();
    for (QFControl* child : m_children) child->Invalidate();
}

void KTMenuBlinkPicture::BlinkStep(bool anyState)
{
    if (!m_blinking || !IsVisible() || (!anyState && State() != Idle)) return;
    const uint32_t now = m_clock ? *m_clock : platform::GetClock().TickCount();
    // Unsigned subtraction keeps the elapsed time right when the counter wraps: from 0xFFFFFFF0 to
    // 0x10 gives 32 ms.
    if (now - m_lastToggle < m_period) return;
    m_phase = !m_phase;
    m_lastToggle = now;
    Invalidate();
}

QFDrawRecord* KTMenuBlinkPicture::CollectBlinking(uint32_t frame)
{
    QFDrawRecord* record = KTMenuFocusPicture::CollectDraw(frame);
    if (record && record->status != QFDrawStatus::UpToDate)
        for (QFControl* child : m_children) child->Invalidate();
    return record;
}

QFDrawRecord* KTMenuBlinkPicture::CollectDraw(uint32_t frame)
{
    BlinkStep(false);
    return CollectBlinking(frame);
}

int32_t KTMenuBlinkPicture::GetState()
{
    if (m_blinking && IsVisible() && State() == Idle) return m_phase ? LookLit : LookNormal;
    return KTMenuFocusPicture::GetState();
}

KTMenuMarkerButton::~KTMenuMarkerButton() = default;

QFDrawRecord* KTMenuMarkerButton::CollectDraw(uint32_t frame)
{
    // The step must precede the count check: a phase change invalidates, which sets the count back
    // to 0 and lets this very call through.
    BlinkStep(true);
    if (State() != m_lastState) m_collectCount = 0;
    if (m_collectCount >= 2) return nullptr;
    m_lastState = State();
    ++m_collectCount;
    return CollectBlinking(frame);
}

void KTMenuMarkerButton::Invalidate()
{
    KTMenuBlinkPicture::Invalidate();
    m_collectCount = 0;
}
