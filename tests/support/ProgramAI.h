#pragma once
// The characters' own AI registered as the program registers it, for the tests that build
// worlds with non-player characters: while alive every NPC made gets the civilians' or the
// soldiers' AI and the AI takes part in the mission start and the savegame; no AI after.

#include "game/ai/KTArtificialIntelligenceBase.h"

namespace testsupport {

class ProgramAI {
public:
    ProgramAI() { KTArtificialIntelligenceBase::Register(); }
    ~ProgramAI() { KTArtificialIntelligenceBase::Unregister(); }
    ProgramAI(const ProgramAI&) = delete;
    ProgramAI& operator=(const ProgramAI&) = delete;
};

}  // namespace testsupport
