/*
 * Builds the small worlds that campaign tests run in. The row builders only collect table rows in
 * memory and return the folder, so calls can be chained; nothing reaches the disk until the folder
 * is written, which has to happen before a campaign is created. The difficulty and world helpers
 * install themselves in program-wide hooks for their own lifetime, so a test keeps them alive as
 * long as the campaign may ask.
 */
#pragma once
// A scratch game folder with profile tables written row by row, the campaign made from them,
// the difficulty and the mission world's answers the campaign asks for, and resource texts.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ProfileFixture.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTDifficulty.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTWorldQueries.h"
#include "support/TestSupport.h"
#include "tools/MemorySurfaceHost.h"
#include "tools/ResFileBuilder.h"

namespace campaigntest {

// While alive, the current player's difficulty is the given one.
struct Difficulty {
    explicit Difficulty(int32_t level)
    {
        // The level is captured by value because the source is called long after this constructor
        // has returned.
        KTDifficulty::SetSource([level] { return level; });
    }
    // Clears the source instead of restoring an earlier one, so two of these must not overlap.
    ~Difficulty() { KTDifficulty::SetSource({}); }
};

// The mission world's answers: object elements by id and the civilians harmed.
struct World : KTWorldQueries {
    World() { KTWorldQueries::Set(this); }
    ~World() override { KTWorldQueries::Set(nullptr); }
    const KTObjectProfile* GetObjectProfile(int32_t id) override
    {
        auto it = objects.find(id);
        // An id that was not entered answers null. The map does not own the profiles, so they must
        // outlive the lookups.
        return it == objects.end() ? nullptr : it->second;
    }
    int32_t CountHarmedCivilians() override { return harmed; }
    std::map<int32_t, const KTObjectProfile*> objects;
    int32_t harmed = 0;
};

// The member order differs from the column order, which Soldier maps by name.
struct Levels {
    int shooting = 0, throwing = 0, closeCombat = 0, medicine = 0, charisma = 0;
};

struct CampaignFolder {
    profiletest::ProfileFolder folder;

    CampaignFolder& Mission(const std::string& id, const std::string& prerequisites = "",
                            const std::string& place = "End", const std::string& proto = "level",
                            const std::string& file = "level")
    {
        folder.tables.missions.Row()
            .Set(0, id)
            .Set(1, proto)
            .Set(2, file)
            .Set(10, prerequisites)
            .Set(11, place);
        return *this;
    }
    CampaignFolder& Soldier(const std::string& id, const std::string& type, int reputation = 0, Levels l = {},
                            int life = 100, int charismaLock = 0)
    {
        // Row starts the new row, and the Set calls on the table below continue it. The id fills
        // both of the first two columns.
        folder.tables.soldiers.Row().Set(0, id).Set(1, id).Set(2, type).Set(7, std::to_string(life));
        folder.tables.soldiers.Set(8, std::to_string(l.charisma)).Set(9, std::to_string(l.closeCombat));
        folder.tables.soldiers.Set(10, std::to_string(l.shooting)).Set(11, std::to_string(l.medicine));
        folder.tables.soldiers.Set(12, std::to_string(l.throwing)).Set(27, std::to_string(reputation));
        folder.tables.soldiers.Set(28, std::to_string(charismaLock));
        return *this;
    }
    CampaignFolder& Object(const std::string& id)
    {
        folder.tables.objects.Row().Set(0, id).Set(1, id).Set(2, "gun").Set(3, "revolver");
        return *this;
    }
    CampaignFolder& Place(const std::string& place, const std::string& resources)
    {
        folder.tables.map.Row()
            .Set(0, place)
            .Set(1, "Hallick")
            .Set(2, "Hallick")
            .Set(3, "")
            .Set(4, resources);
        return *this;
    }
    std::unique_ptr<KTCampaign> Make()
    {
        // The constructor takes no arguments, so the tables must be on disk before it runs; rows
        // added later are not in this write.
        folder.Write();
        return std::make_unique<KTCampaign>();
    }
};

// Only the first two characters count, so the text needs at least two.
inline uint32_t MissionId(const char* text) { return KTMissionProfile::MakeId(text[0], text[1]); }

// Ids of the profiles of records, in order.
inline std::vector<std::string> Ids(const std::vector<KTStateHuman*>& records)
{
    std::vector<std::string> ids;
    for (const KTStateHuman* r : records) {
        std::string id;
        for (int i = 0; i < 4; ++i) {
            // The lowest byte is the first character: 0x314E4147 gives "GAN1". Zero bytes are
            // skipped, so shorter ids come out without padding.
            const char c = char((r->GetProfile()->id >> (8 * i)) & 0xFF);
            if (c) id += c;
        }
        ids.push_back(id);
    }
    return ids;
}

// Menu texts and the texts of other tables in one attached resource file.
struct Texts {
    // Declared before the manager that is built on it, so it is destroyed after it.
    fixtures::MemorySurfaceHost host;
    std::unique_ptr<QFResourceManager> resources;
    Texts(const testsupport::ScratchDir& dir,
          const std::map<uint32_t, std::map<size_t, std::u16string>>& tables,
          const std::string& name = "texts.res")
    {
        fixtures::ResFileBuilder builder;
        for (const auto& [table, texts] : tables) {
            // The map is sorted, so its last key gives the size: texts at 2 and 5 make six
            // strings, with the gaps left empty. An empty table has no last key and makes none.
            std::vector<std::u16string> strings(texts.empty() ? 0 : texts.rbegin()->first + 1, u"");
            for (const auto& [index, text] : texts) strings[index] = text;
            builder.Text(table, strings);
        }
        testsupport::WriteFile(dir / name, builder.Build());
        resources = std::make_unique<QFResourceManager>(host);
        resources->AddResourceFile(dir / name);
    }
};

}  // namespace campaigntest
