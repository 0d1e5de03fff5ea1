/*
 * Gives each order a number from one file-wide counter and carries orders to and from an archive.
 * Construction, copying and RenewId each take the counter's value and move it on, while reading a
 * record restores the saved number without touching the counter.
 */
#include "game/sequences/KTOrder.h"

#include <cstring>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/sequences/KTSequenceManager.h"

namespace {
int32_t g_nextSerial = 0;

bool Failed(QFFile& file)
{
    return ReportError(false, "KTorder", __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}
}  // namespace

KTOrder::KTOrder() : serial(g_nextSerial++) {}

// A member added to the class must be added to this list too, or copies start with its default.
// The copy names the same holding command as other.
KTOrder::KTOrder(const KTOrder& other)
    : animation(other.animation),
      target(other.target),
      arrivalDistance(other.arrivalDistance),
      directionOffset(other.directionOffset),
      targetElement(other.targetElement),
      reached(other.reached),
      serial(g_nextSerial++),
      movement(other.movement)
{
}

int32_t KTOrder::NextSerial() { return g_nextSerial; }
void KTOrder::ResetSerials(int32_t next) { g_nextSerial = next; }

void KTOrder::RenewId() { serial = g_nextSerial++; }

bool KTOrder::Serialize(QFFile& file, KTSequenceElement* owner)
{
    SerializeClassSignature(file, "KTOrder");
    if (file.IsReading())
        if (KTSequenceManager* manager = KTSequenceManager::Current()) manager->RegisterLoaded(*this);
    // The arrival distance travels as the four bytes of its float in an integer's place.
    uint32_t arrival = 0;
    std::memcpy(&arrival, &arrivalDistance, sizeof arrival);
    if (file.ReadWriteValue(animation) < 0 || file.ReadWriteValue(directionOffset) < 0 ||
        file.ReadWriteValue(arrival) < 0 || file.ReadWriteValue(reached) < 0 ||
        file.ReadWriteValue(serial) < 0 || !target.Serialize(file) || file.ReadWriteValue(targetElement) < 0)
        return Failed(file);
    if (file.IsReading()) {
        std::memcpy(&arrivalDistance, &arrival, sizeof arrival);
        // Every negative id is folded into the one value for none: a stored -7 becomes -1.
        if (targetElement < 0) targetElement = -1;
    }
    // Set when writing as well as reading, so a save must pass the order's own command or the link
    // changes.
    movement = owner;
    return true;
}

bool KTOrder::SerializeStaticStuff(QFFile& file)
{
    SerializeClassSignature(file, "KTOrder::SerializeStaticStuff");
    return file.ReadWriteValue(g_nextSerial) < 0 ? Failed(file) : true;
}
