#pragma once
// Builders of the localized table files: "actor" + id + ".dat" and "LWLevel" + id + ".lwd".

#include <cstdint>
#include <string>

#include "QFLibNG/QFActorRecord.h"
#include "QFLibNG/QFMissionRecord.h"

namespace fixtures {

std::string ActorFile(const QFActorRecord& record);
std::string MissionFile(const QFMissionRecord& record);

// Four characters as an id, the first in the lowest byte ("ABCD").
uint32_t FourCharId(const char (&chars)[5]);

}  // namespace fixtures
