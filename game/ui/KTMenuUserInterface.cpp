#include "game/ui/KTMenuUserInterface.h"

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFSoftwareCursor.h"
#include "QFLibNG/QFThreadedInput.h"
#include "QFLibNG/QFUIPointer.h"
#include "game/ui/KTDragDropManager.h"

namespace {

// The cursor's steps find the threaded input that the frame checked before it took the lock.
QFSoftwareCursor& Cursor() { return QFThreadedInput::GetInstance()->Cursor(); }

class RealFrameSteps final : public KTMenuFrameSteps {
public:
    void UpdateDrag(const QFGeoPoint2D& pointer) override
    {
        KTDragDropManager::GetInstance()->UpdateDrag(0, pointer);
    }
    void SaveUnderCursor() override { Cursor().SaveUnderCursor(); }
    void DrawDrag() override { KTDragDropManager::GetInstance()->DrawDrag(); }
    void DrawCursorNow() override { Cursor().DrawCursorNow(); }
    void Flip() override
    {
        if (QFDrawManager* dm = QFDrawManager::GetInstance()) dm->Flip();
    }
    void RestoreUnder(QFUserInterface* root) override
    {
        KTDragDropManager::GetInstance()->RestoreUnder(root, 0);
    }
    void RestoreUnderCursor() override { Cursor().RestoreUnderCursor(false); }
};

}  // namespace

KTMenuUserInterface::KTMenuUserInterface(const char* layout, const char* binding)
    : KTUserInterface(layout, binding), m_steps(MakeFrameSteps())
{
}

KTMenuUserInterface::~KTMenuUserInterface() = default;

std::unique_ptr<KTMenuFrameSteps> KTMenuUserInterface::MakeFrameSteps()
{
    return std::make_unique<RealFrameSteps>();
}

void KTMenuUserInterface::SetFrameSteps(std::unique_ptr<KTMenuFrameSteps> steps)
{
    m_steps = steps ? std::move(steps) : MakeFrameSteps();
}

void KTMenuUserInterface::Frame()
{
    // Without a screen there is nothing to present, as for the toolkit's frame.
    if (!QFDrawManager::GetInstance()) return;
    KTMenuFrameSteps& steps = *m_steps;
    const QFUIPointer* pointer = GetPointer();
    steps.UpdateDrag(pointer ? pointer->Position() : QFGeoPoint2D(0, 0));
    QFThreadedInput* input = QFThreadedInput::GetInstance();
    if (!input) {
        steps.DrawDrag();
        steps.Flip();
        steps.RestoreUnder(this);
        return;
    }
    // The input thread moves and draws the same cursor on the front surface meanwhile; the
    // redraw after a drag ended runs frames of its own inside this one, which the recursive
    // lock lets through.
    platform::LockGuard guard(input->CursorLock());
    steps.SaveUnderCursor();
    steps.DrawDrag();
    steps.DrawCursorNow();
    steps.Flip();
    steps.RestoreUnder(this);
    steps.RestoreUnderCursor();
}
