#pragma once
// The sprites' side of the shell's seam: the one frame holder of the run, made first at
// start-up, given the screen once it exists, emptied of bank frames at each mission's start and
// destroyed at shut-down.

#include <memory>

#include "game/app/KTSpriteServices.h"

class KTFrameHolder;
class QFSurfaceHost;

class KTFrameHolderServices : public KTSpriteServices {
public:
    KTFrameHolderServices();
    ~KTFrameHolderServices() override;

    void CreateFrameHolder() override;
    // The draw manager's surfaces, then the bank and its index.
    void LoadSpriteBank() override;
    void ReleaseAllFrames() override;
    void DestroyFrameHolder() override;
    // The profiles a mission read go with it.
    void DeleteSpriteScriptor() override;
    // From the font manager.
    std::unique_ptr<QFFont> GetFont(const std::string& name) override;

    KTFrameHolder* Holder() { return m_holder.get(); }

private:
    std::unique_ptr<QFSurfaceHost> m_surfaces;
    std::unique_ptr<KTFrameHolder> m_holder;
};
