#pragma once
// Names of the shared codes, so that test logs and failures read as behaviour. The names come
// from the lists the enums are made of; a value no code has reads as its number.

#include <string>

#include "game/app/KTCodes.h"

namespace apptest {

inline std::string Name(GameCommand code)
{
    switch (code) {
#define KT_CODE(name, value) \
    case GameCommand::name:  \
        return #name;
#include "game/app/KTGameCommands.def"
#undef KT_CODE
    }
    return std::to_string(int32_t(code));
}

inline std::string Name(PointerCode code)
{
    switch (code) {
#define KT_CODE(name, value) \
    case PointerCode::name:  \
        return #name;
#include "game/app/KTPointerCodes.def"
#undef KT_CODE
    }
    return std::to_string(int32_t(code));
}

inline std::string Name(ElementCommand code)
{
    switch (code) {
#define KT_CODE(name, value)   \
    case ElementCommand::name: \
        return #name;
#include "game/app/KTElementCommands.def"
#undef KT_CODE
    }
    return std::to_string(int32_t(code));
}

inline std::string Name(EndCode code)
{
    switch (code) {
#define KT_CODE(name, value) \
    case EndCode::name:      \
        return #name;
#include "game/app/KTEndCodes.def"
#undef KT_CODE
    }
    return std::to_string(int32_t(code));
}

inline std::string Name(SoundMode code)
{
    switch (code) {
#define KT_CODE(name, value) \
    case SoundMode::name:    \
        return #name;
#include "game/app/KTSoundModes.def"
#undef KT_CODE
    }
    return std::to_string(int32_t(code));
}

inline std::string Name(Jingle code)
{
    switch (code) {
#define KT_CODE(name, value) \
    case Jingle::name:       \
        return #name;
#include "game/app/KTJingles.def"
#undef KT_CODE
    }
    return std::to_string(int32_t(code));
}

}  // namespace apptest
