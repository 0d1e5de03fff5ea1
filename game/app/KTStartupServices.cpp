#include "game/app/KTStartupServices.h"

#include <cstdio>

#include "QFLibNG/QFFile.h"
#include "game/app/KTServicePointer.h"

namespace {

// Until the engine's objects are wired in, start-up runs past them: nothing is drawn, the
// boxes write to stderr and answer no, and a resource file counts as attached when it exists.
class StartupStandIn : public KTStartupServices {
public:
    void SeedRandom(uint32_t) override {}
    void SwitchScreenSaverOff() override {}
    uint32_t GetDirectXVersion() override { return 0x700; }
    void ShowErrorBox(bool, const std::string& text, const std::string& caption) override
    {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
    bool AskRetryInSystemBox(const std::string&) override { return false; }
    void CreateInputManager() override {}
    void LoadWindowIcon(int32_t) override {}
    void CreateDrawManager(bool) override {}
    void InitializeInput(uint32_t) override {}
    void CreateResourceManager() override {}
    void CreateThreadedInput() override {}
    void InitializeDisplay(int32_t, int32_t, uint32_t) override {}
    void HideSystemCursor() override {}
    void SetWindowTitle(const std::string&) override {}
    void ShowStartPicture(const std::string&) override {}
    bool AttachResourceFile(const std::string& name) override { return FileExists(name); }
    bool AcquireInput() override { return true; }
    void AttachCursor(int32_t) override {}
    void SetThreadDrawing(bool) override {}
    void SetCursorPosition(int32_t, int32_t) override {}
    void StartInputThread() override {}
    void SetCursor(int32_t, bool) override {}
    bool IsCursorOn() override { return m_cursorOn; }
    void SetCursorOn(bool on) override { m_cursorOn = on; }
    void SetDisplayMode(int32_t, int32_t, int32_t) override {}
    void UnacquireInput() override {}
    void ShowSystemCursor() override {}
    bool IsWindowMinimised() override { return false; }
    void RestoreWindow() override {}
    void RestoreDisplay() override {}
    void PostQuitMessage(int32_t) override {}
    void PlaySlideShow(const std::string&, int32_t) override {}
    void StopInputThread() override {}
    void DeleteResourceManager() override {}
    void DeleteInputManager() override {}
    void DestroyDrawManager() override {}
    void ReleaseWindowIcon() override {}

private:
    bool m_cursorOn = false;
};

using Pointer = KTServicePointer<KTStartupServices, StartupStandIn>;

}  // namespace

KTStartupServices& KTStartupServices::Get() { return Pointer::Get(); }
void KTStartupServices::Set(KTStartupServices* services) { Pointer::Set(services); }
