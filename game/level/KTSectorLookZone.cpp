/*
 * Keeps the player characters standing in a look zone in one of two lists, chosen by whether the
 * door is open, and counts only those in the open list in the area's grey zone. Crossings toggle a
 * character in or out, and SetOpen moves the whole group between the lists. The list that doesn't
 * match the open flag is expected to be empty.
 */
#include "game/level/KTSectorLookZone.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/level/KTGreyZone.h"
#include "game/level/KTGridLine.h"
#include "game/level/KTLevelActor.h"
#include "game/level/KTSectorMotionArea.h"

namespace {

bool Failed(QFFile& file, int32_t line)
{
    return ReportError(false, "KTSectorLookZone", line, "Serialize failed reason is %s",
                       file.ErrorText().c_str());
}

template <class T>
bool Transfer(QFFile& file, T& value)
{
    return file.ReadWriteValue(value) >= 0 || Failed(file, __LINE__);
}

bool SerializeIds(QFFile& file, QFList<int32_t>& ids)
{
    uint32_t count = ids.Count();
    if (!Transfer(file, count)) return false;
    if (file.IsReading()) {
        // The product is taken in 64 bits: a count of 0x40000000 would wrap to 0 in 32 and pass.
        // Checking before Clear leaves the list intact on failure.
        if (static_cast<uint64_t>(count) * 4 > file.Size() - file.Position()) {
            return ReportError(false, "KTSectorLookZone", __LINE__,
                               "Serialize failed reason is %u elements past the end of the file", count);
        }
        ids.Clear();
    }
    for (uint32_t i = 0; i < count; ++i) {
        int32_t id = file.IsReading() ? -1 : ids.At(static_cast<int32_t>(i));
        if (!Transfer(file, id)) return false;
        if (file.IsReading()) ids.Append(id);
    }
    return true;
}

}  // namespace

void KTSectorLookZone::Count(bool in)
{
    if (!lookArea || !lookArea->greyZone) return;
    if (in)
        lookArea->greyZone->Enter();
    else
        lookArea->greyZone->Leave();
    // Notified only after the count has changed.
    lookArea->NotifyGreyZones();
}

void KTSectorLookZone::SetOpen(bool flag)
{
    open = flag ? 1 : 0;
    if (flag) {
        // The number is taken before the list is cleared, as each moved character needs its own
        // Count call.
        const uint32_t n = waiting.Count();
        watching = waiting;
        waiting.Clear();
        for (uint32_t i = 0; i < n; ++i) Count(true);
    } else {
        const uint32_t n = watching.Count();
        for (uint32_t i = 0; i < n; ++i) Count(false);
        waiting = watching;
        watching.Clear();
    }
}

bool KTSectorLookZone::IsWatched(int32_t element)
{
    return watching.Find(element, 1) >= 0 || waiting.Find(element, 1) >= 0;
}

void KTSectorLookZone::BuildLines(QFVector<KTGridLine*>& lines) { BuildOutlineLines(lines, LineKind); }

void KTSectorLookZone::OnElementCrossed(KTLevelElement* element)
{
    if (!element || !KTElementKind::IsPlayerCharacter(element->KindWord())) return;
    auto* actor = dynamic_cast<KTLevelActor*>(element);
    if (!actor) return;
    const int32_t pcId = actor->ElementId();
    // Position isn't tested, so entering and leaving must each arrive as one crossing. A character
    // who enters at a closed door waits uncounted, is counted when it opens, and is counted out on
    // stepping off.
    if (IsWatched(pcId)) {
        if (open) {
            // RemoveAt relies on the id being in the list that matches the open flag.
            watching.RemoveAt(watching.Find(pcId, 1));
            Count(false);
        } else {
            waiting.RemoveAt(waiting.Find(pcId, 1));
        }
    } else if (open) {
        watching.Append(pcId);
        Count(true);
    } else {
        waiting.Append(pcId);
    }
}

bool KTSectorLookZone::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTSectorLookZone");
    // Reading restores the lists without calling Count, so the grey zone's own count isn't changed
    // here.
    return Transfer(file, open) && SerializeIds(file, watching) && SerializeIds(file, waiting);
}
