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
    uint16_t index = NoIndex;
    if (!file.IsReading()) {
        const int32_t at = world.SavedIndexOf(Element(world));
        if (at >= 0 && at < NoIndex) index = static_cast<uint16_t>(at);
    }
    if (file.ReadWriteValue(index) < 0) return Failed(file);
    if (!file.IsReading()) return true;
    heard = 0;
    if (index == NoIndex) {
        elementId = -1;
        return true;
    }
    KTWorldElement* element = world.ElementAtSavedIndex(index);
    if (!element) return false;
    elementId = element->Id();
    return true;
}
