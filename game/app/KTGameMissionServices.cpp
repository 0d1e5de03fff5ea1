#include "game/app/KTGameMissionServices.h"

#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTGame.h"
#include "game/app/KTGameInputTranslator.h"

KTGameMissionServices::KTGameMissionServices() = default;
KTGameMissionServices::~KTGameMissionServices() = default;

void KTGameMissionServices::CreateGame(KTMissionEntry* mission)
{
    m_game.reset();
    m_game = std::make_unique<KTGame>(mission, QFThreadedInput::GetInstance(), nullptr);
}

void KTGameMissionServices::AutoSaveAtStart(bool) {}

void KTGameMissionServices::LoadSaveGame(KTSaveGame*) {}

void KTGameMissionServices::ClearTranslatorKeys()
{
    if (KTGameInputTranslator* translator = KTGameInputTranslator::GetInstance()) translator->ClearKeys();
}

void KTGameMissionServices::InvalidateWorldBackground() {}

KTMissionEnd KTGameMissionServices::RunFrameLoop()
{
    if (!m_game) return KTMissionEnd{EndCode::QuitToTitle, nullptr};
    const EndCode code = m_game->Run();
    return KTMissionEnd{code, m_game->GetEndArgument()};
}

void KTGameMissionServices::DeleteGame() { m_game.reset(); }
