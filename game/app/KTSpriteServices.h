#pragma once
// What the entry uses of the sprites subsystem: the frame holder and its sprite bank.

class KTSpriteServices {
public:
    virtual ~KTSpriteServices() = default;

    virtual void CreateFrameHolder() = 0;
    // Hands the draw manager to the frame holder, then loads the sprite bank and its index.
    virtual void LoadSpriteBank() = 0;
    // Every bank frame out of memory, so that each mission starts with none.
    virtual void ReleaseAllFrames() = 0;
    virtual void DestroyFrameHolder() = 0;

    static KTSpriteServices& Get();
    static void Set(KTSpriteServices* services);  // the program installs one before it starts
};
