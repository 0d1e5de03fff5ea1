/*
 * Forwards each surface call unchanged to one draw manager and hands back its result, so code that
 * knows only QFSurfaceHost works on the draw manager's surfaces with the same ids.
 */
#pragma once
// The draw manager's surfaces behind the surface calls that pictures and resources use.

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFSurfaceHost.h"

class QFDrawManagerSurfaces : public QFSurfaceHost {
public:
    explicit QFDrawManagerSurfaces(QFDrawManager& drawManager) : m_drawManager(drawManager) {}

    int32_t CreateSurface(uint16_t width, uint16_t height, uint32_t placement) override
    {
        return m_drawManager.CreateSurface(width, height, placement);
    }
    bool DeleteSurface(int32_t id) override { return m_drawManager.DeleteSurface(id); }
    uint16_t GetSurfaceWidth(int32_t id) override { return m_drawManager.GetSurfaceWidth(id); }
    uint16_t GetSurfaceHeight(int32_t id) override { return m_drawManager.GetSurfaceHeight(id); }
    bool LockViewport(int32_t id, QFViewport& viewport) override
    {
        return m_drawManager.LockViewport(id, viewport);
    }
    bool Unlock(int32_t id) override { return m_drawManager.Unlock(id); }
    uint16_t BitDepth() const override { return m_drawManager.GetBitDepth(); }

private:
    // Held by reference and not owned: the draw manager must outlive this object, which cannot be
    // pointed at another one later.
    QFDrawManager& m_drawManager;
};
