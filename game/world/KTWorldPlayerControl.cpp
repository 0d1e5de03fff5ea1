#include "game/world/KTWorldPlayerControl.h"

#include "game/world/KTWorldElement.h"

namespace {
KTWorldPlayerControlStandIn g_standIn;
KTWorldPlayerControl* g_control = nullptr;
}  // namespace

KTWorldPlayerControl& KTWorldPlayerControl::Get() { return g_control ? *g_control : g_standIn; }
void KTWorldPlayerControl::Set(KTWorldPlayerControl* control) { g_control = control; }

QFVector3 KTWorldPlayerControlStandIn::Position3D(KTWorldElement& element)
{
    QFGeoPoint2D point;
    uint16_t floor = 0;
    QFGeoBoundingBox2D area;
    // An element that stands nowhere is placed at the origin; otherwise the height is still 0, as
    // Standing gives a 2D point.
    if (!element.Standing(point, floor, area)) return QFVector3(0.0f, 0.0f, 0.0f);
    return QFVector3(point.x, point.y, 0.0f);
}

bool KTWorldPlayerControl::AcceptsInteraction(KTWorldElement& element, int32_t kind,
                                              const KTMapPosition& point, KTWorldElement* actor)
{
    // Tested before the cast, since a kind of -1 would become 4294967295 as unsigned.
    return kind > 0 &&
           element.AcceptsInteraction(static_cast<uint32_t>(kind), point, actor ? actor->Id() : -1);
}

bool KTWorldPlayerControl::Interact(KTWorldElement& element, int32_t kind, const KTMapPosition& point,
                                    uint32_t mode, KTWorldElement* actor)
{
    return element.Interact(kind, point, actor ? actor->Id() : -1, static_cast<uint16_t>(mode));
}

const KTObjectProfile* KTWorldPlayerControl::ObjectProfile(KTWorldElement& object)
{
    return object.GetObjectProfile();
}

bool KTWorldPlayerControl::IsReady(KTWorldElement& pc) { return pc.IsReady(); }

void KTWorldPlayerControlStandIn::PlayVoiceLine(KTWorldElement& pc, uint32_t line)
{
    pc.PlayVoiceLine(static_cast<int32_t>(line), 0, -1);
}

QFGeoBoundingBox2D KTWorldPlayerControlStandIn::ScreenBox(KTWorldElement&) { return QFGeoBoundingBox2D(); }
