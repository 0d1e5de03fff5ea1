/*
 * Saves the active flag of a door's floor area and hands the cursor choice to the door itself.
 */
#include "game/level/KTSectorDoor.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/level/KTDoor.h"

bool KTSectorDoor::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTSectorDoor");
    if (file.ReadWriteValue(active) < 0) {
        return ReportError(false, "KTSectorDoor", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    }
    return true;
}

void KTSectorDoor::SetPointerCursor(int32_t, const QFVector<KTLevelElement*>& selected)
{
    // A sector not yet tied to a door leaves the cursor as it is.
    if (door) door->SetPointerCursor(selected);
}
