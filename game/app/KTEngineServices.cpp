/*
 * Carries out the start-up seam's operations on the engine's draw manager, input manager and
 * threaded input, each looked up again through GetInstance on every call. Where the needed object
 * does not exist, a call does nothing or returns false. The draw manager has to come first: the
 * resource manager is not made without it, and the input manager takes its window. The resource
 * manager and the window's message queue are held by this object, and the destructor takes
 * everything down with the input thread first and the display last.
 */
#include "game/app/KTEngineServices.h"

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFRandom.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTSlideShow.h"
#include "game/app/KTToolbox.h"
#include "game/app/KTWindowPump.h"
#include "platform/PlatformMessageBox.h"
#include "platform/PlatformWindow.h"

// Defined here and not in the header, because the unique_ptr member needs the full
// QFResourceManager type, which the header only declares.
KTEngineServices::KTEngineServices() = default;

KTEngineServices::~KTEngineServices()
{
    // The thread ends before the objects it may be working with are deleted. The window goes last,
    // as the input manager was initialised with it. A step whose object was never made does
    // nothing.
    StopInputThread();
    DeleteResourceManager();
    DeleteInputManager();
    DestroyDrawManager();
}

// A fixed seed has to be set before this call to count. After FixSeed(7), SeedRandom(1234) starts
// from 7; with no fixed seed it starts from 1234.
void KTEngineServices::SeedRandom(uint32_t seed) { QFSeedRandom(m_fixedSeed.value_or(seed)); }

// The display layer keeps the screen saver off for as long as its window exists.
void KTEngineServices::SwitchScreenSaverOff() {}

// The display layer gives what DirectX 7 gave: the check always passes.
uint32_t KTEngineServices::GetDirectXVersion() { return 0x700; }

// The window's icon is the desktop's own: there is no icon resource to load or release.
void KTEngineServices::LoadWindowIcon(int32_t) {}
void KTEngineServices::ReleaseWindowIcon() {}

void KTEngineServices::ShowErrorBox(bool, const std::string& text, const std::string& caption)
{
    // The ownership flag is ignored: the box is shown the same way whether or not the game has a
    // window.
    platform::ShowMessageBox(text, caption, platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Error);
}

bool KTEngineServices::AskRetryInSystemBox(const std::string& fileName)
{
    return AskRetryMissingFile(fileName);
}

void KTEngineServices::CreateDrawManager(bool fullScreen)
{
    // A second call keeps the existing display, even if it asks for the other full-screen setting.
    if (QFDrawManager::GetInstance()) return;
    QFDrawManager* draw = new QFDrawManager(fullScreen ? 1 : 0);
    // The queue is tied to the new window before the pump is told to use it; DestroyDrawManager
    // undoes the two in the opposite order.
    m_windowMessages.Attach(draw->GetWindow());
    KTWindowPump::SetQueue(&m_windowMessages);
}

void KTEngineServices::InitializeDisplay(int32_t width, int32_t height, uint32_t flags)
{
    if (QFDrawManager* draw = QFDrawManager::GetInstance())
        draw->Init(uint16_t(width), uint16_t(height), flags);
}

void KTEngineServices::SetWindowTitle(const std::string& title)
{
    if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->SetWindowTitle(title);
}

void KTEngineServices::SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel)
{
    if (QFDrawManager* draw = QFDrawManager::GetInstance())
        draw->SetResolution(uint16_t(width), uint16_t(height), uint16_t(bitsPerPixel));
}

void KTEngineServices::RestoreDisplay()
{
    if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->Restore();
}

void KTEngineServices::DestroyDrawManager()
{
    // The pump lets go of the queue, and the queue of the window, before the window is deleted, so
    // neither is left with a dangling pointer. Deleting a null instance is harmless.
    KTWindowPump::SetQueue(nullptr);
    m_windowMessages.Attach(nullptr);
    delete QFDrawManager::GetInstance();
}

// The window is created without the system's pointer, and the software cursor is the only one
// shown: there is no display count to step.
void KTEngineServices::HideSystemCursor() {}
void KTEngineServices::ShowSystemCursor() {}

// The quit flag is already set when the window goes; the window's queue needs no message of
// its own to end, since every loop of the game tests that flag.
void KTEngineServices::PostQuitMessage(int32_t) {}

void KTEngineServices::MinimiseWindow()
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (draw && draw->GetWindow()) draw->GetWindow()->SetMinimised(true);
}

bool KTEngineServices::IsWindowMinimised()
{
    // With no display or no window the answer is false, so a caller that polls this goes on
    // running.
    QFDrawManager* draw = QFDrawManager::GetInstance();
    return draw && draw->GetWindow() && draw->GetWindow()->IsMinimised();
}

void KTEngineServices::RestoreWindow()
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (draw && draw->GetWindow()) draw->GetWindow()->SetMinimised(false);
}

bool KTEngineServices::PumpWindowMessage(bool wait)
{
    return wait ? KTWindowPump::WaitOne(100) : KTWindowPump::PumpOne();
}

void KTEngineServices::ShowStartPicture(const std::string& name) { ShowPakPicture(name, false); }

// The body calls the free function with a leading ::, because the plain name would find this
// method again. The seconds are narrowed to 16 bits.
void KTEngineServices::PlaySlideShow(const std::string& name, int32_t secondsPerPicture)
{
    ::PlaySlideShow(name, uint16_t(secondsPerPicture));
}

void KTEngineServices::CreateResourceManager()
{
    // Without a draw manager nothing is made and no error is reported; it shows later, when
    // AttachResourceFile returns false.
    if (!m_resources && QFDrawManager::GetInstance()) m_resources = std::make_unique<QFResourceManager>();
}

bool KTEngineServices::AttachResourceFile(const std::string& name)
{
    return m_resources && m_resources->AddResourceFile(name);
}

void KTEngineServices::DeleteResourceManager() { m_resources.reset(); }

void KTEngineServices::CreateInputManager()
{
    // The pointer is not stored here: later calls find the object through GetInstance, and
    // DeleteInputManager deletes it.
    if (!QFInput::GetInstance()) new QFInput();
}

void KTEngineServices::InitializeInput(uint32_t deviceMask)
{
    // Input can be initialised without a display, but it then gets a null window, so the draw
    // manager should exist first if the window is wanted.
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (QFInput* input = QFInput::GetInstance())
        input->Init(uint16_t(deviceMask), draw ? draw->GetWindow() : nullptr);
}

void KTEngineServices::CreateThreadedInput()
{
    if (!QFThreadedInput::GetInstance()) new QFThreadedInput();
}

bool KTEngineServices::AcquireInput()
{
    QFInput* input = QFInput::GetInstance();
    return input && input->Acquire(true);
}

void KTEngineServices::UnacquireInput()
{
    if (QFInput* input = QFInput::GetInstance()) input->Acquire(false);
}

void KTEngineServices::AttachCursor(int32_t target)
{
    QFThreadedInput* threaded = QFThreadedInput::GetInstance();
    if (!threaded || !QFDrawManager::GetInstance()) return;
    // The input thread works with the same cursor, so the target changes under the cursor lock.
    // The guard holds it until the method returns.
    platform::LockGuard cursor(threaded->CursorLock());
    threaded->Cursor().Attach(target);
}

void KTEngineServices::SetThreadDrawing(bool on)
{
    QFThreadedInput* threaded = QFThreadedInput::GetInstance();
    if (!threaded) return;
    platform::LockGuard cursor(threaded->CursorLock());
    threaded->Cursor().SetThreadDrawing(on);
}

void KTEngineServices::SetCursor(int32_t cursor, bool animated)
{
    QFThreadedInput* threaded = QFThreadedInput::GetInstance();
    // The cursor takes the queue lock itself.
    if (threaded) threaded->Cursor().SetCursor(uint16_t(cursor), animated);
}

void KTEngineServices::JitterCursor()
{
    // The cursor takes the queue lock itself.
    if (QFThreadedInput* threaded = QFThreadedInput::GetInstance()) threaded->Cursor().JitterCursor();
}

void KTEngineServices::SetCursorPosition(int32_t x, int32_t y)
{
    if (QFThreadedInput* threaded = QFThreadedInput::GetInstance())
        threaded->SetCursorPosition(QFGeoPoint2D(float(x), float(y)));
}

void KTEngineServices::StartInputThread()
{
    QFThreadedInput* threaded = QFThreadedInput::GetInstance();
    if (!threaded) return;
    threaded->Start();
}

bool KTEngineServices::IsCursorOn()
{
    QFThreadedInput* threaded = QFThreadedInput::GetInstance();
    return threaded && threaded->IsSoftwareCursorOn();
}

void KTEngineServices::SetCursorOn(bool on)
{
    if (QFThreadedInput* threaded = QFThreadedInput::GetInstance()) threaded->SetSoftwareCursor(on);
}

void KTEngineServices::StopInputThread()
{
    // Asked to stop and joined: it never holds a lock once it has ended.
    if (QFThreadedInput* threaded = QFThreadedInput::GetInstance()) {
        // Suspend and Stop come before the delete, so the thread has ended by the time its object
        // is freed. With no threaded input there is nothing to stop.
        threaded->Suspend();
        threaded->Stop();
        delete threaded;
    }
}

void KTEngineServices::DeleteInputManager() { delete QFInput::GetInstance(); }
