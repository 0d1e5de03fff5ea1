#pragma once
// The handlers of a patch's class: told when the patch opens and closes. Their results are the
// result of the patch's change.

#include <cstdint>

#include "game/level/KTScriptProxy.h"

class KTPatchScriptProxy : public KTScriptProxy {
public:
    explicit KTPatchScriptProxy(KTScriptable* patch) : KTScriptProxy(patch) {}

    int32_t Open() const { return Run("Open", {}, 0); }
    int32_t Close() const { return Run("Close", {}, 0); }
};
