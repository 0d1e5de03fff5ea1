/*
 * Owns at most one KTGame and forwards the mission steps to it. CreateGame has to come first:
 * without a game, saving and loading do nothing and the frame loop reports QuitToTitle.
 */
#include "game/app/KTGameMissionServices.h"

#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTGame.h"
#include "game/app/KTGameDataServices.h"
#include "game/app/KTGameInputTranslator.h"

KTGameMissionServices::KTGameMissionServices() = default;
KTGameMissionServices::~KTGameMissionServices() = default;

void KTGameMissionServices::CreateGame(KTMissionEntry* mission)
{
    // Destroys the old game before the new one is constructed, so the two never exist side by
    // side.
    m_game.reset();
    m_game = std::make_unique<KTGame>(mission, QFThreadedInput::GetInstance(), nullptr);
}

void KTGameMissionServices::AutoSaveAtStart(bool restartSlot)
{
    if (m_game) m_game->AutoSaveAtStart(restartSlot);
}

void KTGameMissionServices::LoadSaveGame(KTSaveGame* slot)
{
    if (m_game && slot)
        m_game->SerializeGame(m_game->GetMissionId(), KTGameDataServices::Get().GetCampaignStamp(), slot,
                              false);
}

void KTGameMissionServices::ClearTranslatorKeys()
{
    if (KTGameInputTranslator* translator = KTGameInputTranslator::GetInstance()) translator->ClearKeys();
}

void KTGameMissionServices::InvalidateWorldBackground() {}

KTMissionEnd KTGameMissionServices::RunFrameLoop()
{
    if (!m_game) return KTMissionEnd{EndCode::QuitToTitle, nullptr};
    const EndCode code = m_game->Run();
    // The argument is read after Run returns; the game stays alive until DeleteGame or the next
    // CreateGame.
    return KTMissionEnd{code, m_game->GetEndArgument()};
}

void KTGameMissionServices::DeleteGame() { m_game.reset(); }
