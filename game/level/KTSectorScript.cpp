/*
 * Loads a script zone's record, turns its outline into grid lines and tracks the ids of the
 * elements inside. LoadRecord comes first: it shifts the outline that BuildLines then walks and
 * binds the class whose handlers run later. Each line carries the zone, and OnElementCrossed
 * updates the occupant list before it calls the handler.
 */
#include "game/level/KTSectorScript.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/level/KTLevelActor.h"
#include "game/level/KTLevelChunkRead.h"
#include "game/level/KTScriptSectorLine.h"
#include "game/level/KTSectorScriptProxy.h"

namespace {

bool Failed(QFFile& file, int32_t line)
{
    return ReportError(false, "KTSectorScript", line, "Serialize failed reason is %s",
                       file.ErrorText().c_str());
}

template <class T>
bool Transfer(QFFile& file, T& value)
{
    return file.ReadWriteValue(value) >= 0 || Failed(file, __LINE__);
}

// An element that is no KTLevelActor, or a null one, gets -1.
int32_t IdOf(KTLevelElement* element)
{
    auto* actor = dynamic_cast<KTLevelActor*>(element);
    return actor ? actor->ElementId() : -1;
}

}  // namespace

bool KTSectorScript::LoadRecord(QFFile& file, KTFastFindGrid& grid, bool clamp)
{
    if (!KTSector::Load(file, grid, clamp)) return false;
    for (uint32_t i = 0; i < outline.PointCount(); ++i) {
        QFGeoPoint2D p = outline.Point(i);
        p.y = p.y + OutlineShift;
        outline.SetPoint(p, i);
    }
    if (!Transfer(file, recordValue) || !Transfer(file, layer) || !Transfer(file, hasScript)) return false;
    // No class name follows in such a record, and the kind loses its Lined bit.
    if (!hasScript) {
        kind = KTSectorKind::Script;
        return true;
    }
    // The name is read even when scripts are off, so the file still moves past the whole record.
    if (!SerializeString(file, className)) return false;
    if (!ScriptsOn()) {
        hasScript = 0;
        return true;
    }
    if (!BindClass(className)) {
        return ReportError(
            true, "KTSectorScript", __LINE__,
            "Structural error in KTD, a Sector has got a script reference that does not exist !");
    }
    KTSectorScriptProxy(this).Initialize();
    return true;
}

void KTSectorScript::BuildLines(QFVector<KTGridLine*>& lines)
{
    const uint32_t n = outline.PointCount();
    if (n == 0) return;
    // Starting from the last corner closes the outline: corners 0, 1, 2 give the edges 2-0, 0-1
    // and 1-2.
    QFGeoPoint2D previous = outline.Point(n - 1);
    for (uint32_t i = 0; i < n; ++i) {
        auto* line = new KTScriptSectorLine;
        line->Set(previous, outline.Point(i), this);
        line->SetActive(active);
        lines.Add(line);
        previous = outline.Point(i);
    }
}

void KTSectorScript::OnElementCrossed(KTLevelElement* element)
{
    if (!element) return;
    const int32_t elementId = IdOf(element);
    const KTMapPosition at = element->MapPosition();
    // The direction is not passed in; it follows from whether the zone contains the element now.
    const bool entering = Contains(element);
    const int32_t index = occupants.Find(elementId, 1);
    if (entering) {
        if (index < 0) {
            occupants.Append(elementId);
        } else {
            ReportError(false, "KTSectorScript", __LINE__,
                        "VERBOTEN : Element entering a script sector twice (%3.2f,%3.2f) !", at.x, at.y);
        }
    } else if (index >= 0) {
        occupants.RemoveAt(index);
    } else {
        ReportError(false, "KTSectorScript", __LINE__,
                    "VERBOTEN : Element leaving a script sector he hadn't entered (%3.2f,%3.2f) !", at.x,
                    at.y);
    }
    // Occupancy is kept without a script too, and a mismatch reported above does not hold the
    // handler back.
    if (!hasScript) return;
    const KTSectorScriptProxy zone(this);
    if (entering)
        zone.EnterZone(elementId);
    else
        zone.ExitZone(elementId);
}

bool KTSectorScript::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTSectorScript");
    if (!KTLevelChunkRead::SerializeIdList(file, occupants, "KTSectorScript")) return false;
    return SerializeSavedState(file, ScriptsOn() && hasScript);
}
