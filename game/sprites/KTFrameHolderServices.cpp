/*
 * Owns the frame holder and the surface host it works on, and passes the shell's other sprite
 * calls on to the sprite scriptor and the font manager. The bank is loaded only after the holder
 * has been given its host.
 */
#include "game/sprites/KTFrameHolderServices.h"

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFDrawManagerSurfaces.h"
#include "QFLibNG/QFFont.h"
#include "game/sprites/KTFontManager.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSpriteScriptor.h"

KTFrameHolderServices::KTFrameHolderServices() = default;

KTFrameHolderServices::~KTFrameHolderServices() { DestroyFrameHolder(); }

void KTFrameHolderServices::CreateFrameHolder() { m_holder = std::make_unique<KTFrameHolder>(); }

void KTFrameHolderServices::LoadSpriteBank()
{
    if (!m_holder) CreateFrameHolder();
    // Without a draw manager no surface host is made here, so on a first load the holder is given
    // null.
    if (QFDrawManager* draw = QFDrawManager::GetInstance())
        m_surfaces = std::make_unique<QFDrawManagerSurfaces>(*draw);
    m_holder->SetSurfaceHost(m_surfaces.get());
    m_holder->Load();
}

void KTFrameHolderServices::ReleaseAllFrames()
{
    if (m_holder) m_holder->ReleaseAllFrames();
}

void KTFrameHolderServices::DestroyFrameHolder()
{
    // The holder goes first because it was handed a bare pointer to the surfaces.
    m_holder.reset();
    m_surfaces.reset();
}

void KTFrameHolderServices::DeleteSpriteScriptor() { KTSpriteScriptor::DeleteInstance(); }

std::unique_ptr<QFFont> KTFrameHolderServices::GetFont(const std::string& name)
{
    return KTFontManager::Instance().GetFont(name);
}
