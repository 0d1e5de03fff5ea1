#pragma once
// The demo tree's mission preparation: the stock's twenty kinds as rows of the objects table,
// each shown in a mission with one of the demo objects' sprites; a short spoken briefing for
// every demo mission; the page's menu texts.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/ProfileTables.h"
#include "tools/ResFileBuilder.h"

namespace demo {

// The grenade row just added: its place in the stock, its count and both sides.
void PlaceGrenadesInStock(fixtures::ProfileTable& objects);
// The stock's nineteen other kinds, one of them above the demo's weaponries.
void AddStockObjects(fixtures::ProfileTable& objects);
// Each demo mission's picture (`MissionPictureOf`), the case file the preparation page shows in
// its card area: the mission's name, a photograph of the place at night, the goal.
void AddMissionPictures(fixtures::ResFileBuilder& interface);
uint32_t MissionPictureOf(size_t missionIndex);
// "Data\Sounds\<id>_briefing.wav" of each demo mission.
bool WriteBriefingVoices(const std::filesystem::path& root, std::string& error);
// Menu texts 24 to 27 (the tabs and start), 165 (the question), 347, 348 (the captions) and
// 350 (the standing), 319 (an item the weaponries do not reach yet).
void AddMissionPrepTexts(std::vector<std::u16string>& menu);

}  // namespace demo
