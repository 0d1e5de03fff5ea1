#include "game/elements/KTElementActor.h"

#include "game/sequences/KTSequence.h"

KTElementActor::KTElementActor(uint32_t kind, bool shown) : KTElement(kind, shown), sprite(m_placement)
{
    lightLevel = 0.0f;
}

KTElementActor::~KTElementActor() = default;

bool KTElementActor::Serialize(QFFile& file) { return KTElement::Serialize(file); }

bool KTElementActor::Update() { return true; }

bool KTElementActor::LoadFromLevel(QFFile& file, KTEngine& world)
{
    return KTElement::LoadFromLevel(file, world);
}

QFGeoPoint2D KTElementActor::GetPlacementPoint() const { return m_placement.mapPosition; }

void KTElementActor::StartIdleAction(int32_t /*action*/) {}

bool KTElementActor::IsMoving() const { return false; }

void KTElementActor::HandleScriptMessage(KTSequenceElement& /*command*/) {}

QFGeoBoundingBox2D KTElementActor::Footprint() const { return QFGeoBoundingBox2D(); }

void KTElementActor::SetScriptClass(const std::string& /*name*/) {}
