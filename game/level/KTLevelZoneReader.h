#pragma once
// The readers of the level's remaining chunks: the proto-level's jump zones ("JZ  ") and
// obstacle masks (MASK), and the mission file's script points and sectors (SCRP). What they
// make goes to the grid, which owns it; the mission world's loader calls them in file order
// after the motion chunk (and MASK after the sight obstacles).

#include <cstdint>

class KTFastFindGrid;
class KTSector;
class QFFile;

class KTLevelZoneReader {
public:
    explicit KTLevelZoneReader(KTFastFindGrid& grid) : m_grid(grid) {}

    void LoadJumpZones(QFFile& file);
    void LoadMasks(QFFile& file);
    // Script points and script sectors; a sector of fewer than 3 points is kept among the
    // script objects but neither registered nor put into the sector table.
    void LoadScriptSectors(QFFile& file);

private:
    // Puts the sector into the grid's table at its id.
    void Adopt(KTSector* sector);

    KTFastFindGrid& m_grid;
};
