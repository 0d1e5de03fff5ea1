#pragma once
// A zone of the mission file bound to a class of the mission script: it keeps the elements
// inside it and calls the script's "EnterZone" and "ExitZone" handlers when an element crosses
// its outline.

#include <cstdint>
#include <string>

#include "QFLibNG/QFList.h"
#include "game/level/KTScriptable.h"
#include "game/level/KTSector.h"

class KTSectorScript : public KTSector, public KTScriptable {
public:
    static constexpr uint32_t Kind = KTSectorKind::Lined | KTSectorKind::Script;  // 0x88
    // Added to the y of every outline point the record gives, in single precision.
    static constexpr float OutlineShift = 0.000348367f;

    // The script record, laid out like a script point's: flag, kind, class name.
    uint8_t hasScript = 0;
    uint32_t scriptKind = 2;
    std::string className;
    uint16_t recordValue = 0;
    QFList<int32_t> occupants;  // element ids, in entry order

    KTSectorScript() : KTSector(Kind) {}

    // The record of the script chunk. Binding a class the program lacks is fatal.
    bool LoadRecord(QFFile& file, KTFastFindGrid& grid, bool clamp);
    void BuildLines(QFVector<KTGridLine*>& lines) override;
    void OnElementCrossed(KTLevelElement* element) override;
    bool Serialize(QFFile& file) override;
};
