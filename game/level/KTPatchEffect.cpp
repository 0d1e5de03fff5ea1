/*
 * Makes patch effects through a factory installed from elsewhere; with none installed the result
 * is null, which KTPatch::Load reports as an error.
 */
#include "game/level/KTPatchEffect.h"

namespace {

KTPatchEffectFactory& Factory()
{
    // Built on first use, so a factory can be installed during static initialisation.
    static KTPatchEffectFactory factory;
    return factory;
}

}  // namespace

void SetPatchEffectFactory(KTPatchEffectFactory factory) { Factory() = std::move(factory); }

const KTPatchEffectFactory& PatchEffectFactory() { return Factory(); }

std::unique_ptr<KTPatchEffect> MakePatchEffect()
{
    if (Factory()) return Factory()();
    return nullptr;
}
