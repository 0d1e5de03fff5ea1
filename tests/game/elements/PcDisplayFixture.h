#pragma once
// A player character in a loaded world, bound to a record of a soldier profile of its own, with
// a current player profile whose voice level and difficulty each case sets, and an interface
// that records what the character shows on its portrait.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HumanCommandSetup.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessageListener.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTServices.h"
#include "game/app/KTStandIns.h"
#include "game/data/KTCampaignServices.h"
#include "game/data/KTDifficulty.h"
#include "game/data/KTSoldierProfile.h"
#include "game/elements/KTElementActorPC.h"
#include "tools/SilentInterface.h"

namespace pcdisplaytest {

// The element commands the bus carries, as "code:value".
struct Commands : KTMessageListener {
    Commands() { KTMessenger::GetInstance()->AddListener(this); }
    ~Commands() override { KTMessenger::GetInstance()->RemoveListener(this); }
    bool HandleEvent(KTMessage& message) override
    {
        if (auto* data = dynamic_cast<KTMessageData*>(&message))
            seen.push_back(std::to_string(static_cast<int>(data->code)) + ":" + std::to_string(data->value));
        return false;
    }
    std::vector<std::string> seen;
};

// The portraits as the character reaches them.
class PortraitRecorder : public fixtures::SilentInterface {
public:
    PortraitRecorder() { KTInterfaceServices::Set(this); }
    ~PortraitRecorder() override { KTInterfaceServices::Set(nullptr); }
    void UpdatePortraitLifeGauge(KTElement*, int32_t life) override { lifeGauge.push_back(life); }
    bool IsPortraitVisible(KTElement* pc) override { return visible[pc]; }
    void SetPortraitVisible(KTElement* pc, bool on) override { visible[pc] = on; }
    void SetPortraitRating(KTElement* pc, int32_t rating) override { ratings[pc] = rating; }
    int32_t GetPortraitRating(KTElement* pc) override { return ratings[pc]; }
    bool SerializePortrait(KTElement*, QFFile&) override { return portraitPartWorks; }

    std::vector<int32_t> lifeGauge;
    std::map<KTElement*, bool> visible;
    std::map<KTElement*, int32_t> ratings;
    bool portraitPartWorks = true;
};

class PcTest : public humantest::HumanCommandTest {
protected:
    PcTest()
    {
        m_savedConfig = std::getenv("MARROWGATE_CONFIG_DIR") ? std::getenv("MARROWGATE_CONFIG_DIR") : "";
        setenv("MARROWGATE_CONFIG_DIR", (level.dir.Path() / "config").c_str(), 1);
        data = std::make_unique<KTCampaignServices>((level.dir.Path() / "Savegame").string());
        data->GetProfiles().CreateDefaultProfiles();
        KTServiceSet set;
        set.gameData = data.get();
        m_scope = std::make_unique<KTServiceScope>(set);
        KTInterfaceServices::Set(&portraits);
        profile.id = 0x31505450;  // "PTP1"
        profile.maximumLife = 10;
        pc = Add(profile, record);
        KTEngine::voicePause = 0;
        warnings.Clear();
    }
    ~PcTest() override
    {
        KTDifficulty::SetSource({});
        KTEngine::voicePause = 0;
        m_scope.reset();
        data.reset();
        if (m_savedConfig.empty())
            unsetenv("MARROWGATE_CONFIG_DIR");
        else
            setenv("MARROWGATE_CONFIG_DIR", m_savedConfig.c_str(), 1);
    }
    // A character of the record, standing on the world's area and in the world.
    KTElementActorPC* Add(const KTSoldierProfile& of, std::unique_ptr<KTStateHuman>& into,
                          const QFGeoPoint2D& at = QFGeoPoint2D(150, 150))
    {
        into = std::make_unique<KTStateHuman>(&of);
        auto* character = new KTElementActorPC();
        character->Placement().layer = 0;
        character->Placement().sector = level.Area();
        character->SetMapPoint(at);
        character->SetCharacter(into.get(), level.world.get(), false);
        character->SetPosture(KTHumanPosture::Standing);
        return character;
    }
    void SetVoiceLevel(uint16_t voice) { data->GetProfiles().GetCurrentProfile()->sound.speechLevel = voice; }
    static void SetDifficulty(int32_t difficulty)
    {
        KTDifficulty::SetSource([difficulty] { return difficulty; });
    }
    // Whether the line was spoken: it leaves a record and the pause.
    bool Speaks(uint16_t kind, uint32_t flags = 0)
    {
        const size_t before = pc->voiceRecords.size();
        pc->PlayVoiceLine(kind, flags, -1);
        return pc->voiceRecords.size() > before;
    }
    // The sound system's report that the last line ended, and the pause over.
    void LineEnded()
    {
        pc->OnVoiceLineEnded(pc->lastVoiceLine);
        KTEngine::voicePause = 0;
    }

    std::unique_ptr<KTCampaignServices> data;
    PortraitRecorder portraits;
    KTSoldierProfile profile;
    std::unique_ptr<KTStateHuman> record;
    KTElementActorPC* pc = nullptr;

private:
    std::string m_savedConfig;
    std::unique_ptr<KTServiceScope> m_scope;
};

}  // namespace pcdisplaytest
