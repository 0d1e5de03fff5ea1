/*
 * Passes surface creation, deletion and three kinds of blit straight on to m_manager and returns
 * its results unchanged. Nothing is checked or stored here, so ids, boxes and flags reach the
 * manager just as the caller gave them. The boxes come in by reference and go on as addresses, so
 * a caller here cannot leave a box out by passing null.
 */
#include "QFLibNG/QFDrawManager.h"
#include "game/level/KTLevelSprite.h"

int32_t KTDrawManagerCanvas::CreateSurface(uint16_t width, uint16_t height)
{
    return m_manager.CreateSurface(width, height, 0);
}

bool KTDrawManagerCanvas::DeleteSurface(int32_t id) { return m_manager.DeleteSurface(id); }

bool KTDrawManagerCanvas::BlitSoftware(int32_t source, const QFGeoBoundingBox2D& sourceBox, int32_t target,
                                       const QFGeoBoundingBox2D& targetBox, uint16_t blitValue,
                                       uint16_t colourKey, uint32_t flags)
{
    return m_manager.BlitSoftware(source, &sourceBox, target, &targetBox, blitValue, colourKey, flags);
}

bool KTDrawManagerCanvas::AlphaBlit(int32_t source, const QFGeoBoundingBox2D& sourceBox, int32_t target,
                                    const QFGeoBoundingBox2D& targetBox, int32_t alpha, uint32_t flags)
{
    return m_manager.AlphaBlit(source, &sourceBox, target, &targetBox, alpha, flags);
}

bool KTDrawManagerCanvas::BlitTranslucent(int32_t source, const QFGeoBoundingBox2D& sourceBox, int32_t target,
                                          const QFGeoBoundingBox2D& targetBox, uint16_t percent,
                                          uint32_t flags)
{
    return m_manager.BlitTranslucent(source, &sourceBox, target, &targetBox, percent, flags);
}
