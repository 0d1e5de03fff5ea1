#pragma once
// A game folder holding a sprite bank written by our builder, a frame holder over a screen of
// either depth in plain memory, and the mission world's shadow colour.

#include <gtest/gtest.h>

#include <memory>

#include "QFLibNG/QFWideLine.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSpriteWorld.h"
#include "support/TestSupport.h"
#include "tools/MemorySurfaceHost.h"
#include "tools/SpriteBankFiles.h"

namespace spritetest {

// The world's shadow colour while it exists.
class ShadowWorld : public KTSpriteWorld {
public:
    explicit ShadowWorld(uint16_t shadow) : colour(shadow) { SetCurrent(this); }
    ~ShadowWorld() override { SetCurrent(nullptr); }
    uint16_t GetShadowColour() const override { return colour; }
    uint16_t colour;
};

inline uint16_t ShadowFor(uint16_t depth) { return QFWideLine::PackRGB(depth, 45, 45, 35); }

class SpriteBankTest : public ::testing::Test {
protected:
    // A fresh holder over a screen of the depth, loaded from the bank.
    KTFrameHolder& Load(const fixtures::SpriteBank& bank, uint16_t depth = 16,
                        KTFrameHolder::BankAccess access = KTFrameHolder::BankAccess::MapWhenPossible)
    {
        std::string error;
        EXPECT_TRUE(fixtures::WriteSpriteBank(dir.Path(), bank, error)) << error;
        holder.reset();
        host = std::make_unique<fixtures::MemorySurfaceHost>(depth);
        holder = std::make_unique<KTFrameHolder>();
        holder->SetSurfaceHost(host.get());
        EXPECT_TRUE(holder->Load(access));
        return *holder;
    }

    testsupport::ScratchDir dir;
    testsupport::CurrentDirIn here{dir.Path()};
    testsupport::FatalThrows fatal;
    std::unique_ptr<fixtures::MemorySurfaceHost> host;
    std::unique_ptr<KTFrameHolder> holder;
};

}  // namespace spritetest
