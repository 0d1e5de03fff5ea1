#include "game/elements/KTDetectable.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/world/KTEngine.h"

namespace {
constexpr const char* kSource = "KTelementactorhuman";

bool Failed(QFFile& file)
{
    return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}
}  // namespace

KTWorldElement* KTDetectable::Element(const KTEngine& world) const { return world.FindById(elementId); }

bool KTDetectable::Serialize(QFFile& file, const KTEngine& world)
{
    SerializeClassSignature(file, ClassName);
    if (file.ReadWriteValue(category) < 0 || file.ReadWriteValue(seen) < 0 ||
        file.ReadWriteValue(armed) < 0 || file.ReadWriteValue(level) < 0)
        return Failed(file);
    // The element by its place in id order, never by its id: ids and places part as soon as an
    // element was removed.
    if (!world.SerializeSavedIndex(file, elementId)) return false;
    if (file.IsReading()) heard = 0;
    return true;
}
