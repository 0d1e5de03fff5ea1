#pragma once
// The chunks of the two level files and who reads each: one table per file. A chunk whose tag
// is not in its file's table is skipped whole, so a chunk whose reader is not built yet is
// simply absent here: its owner adds its line and nothing else changes.

#include <cstdint>
#include <vector>

class KTLevelLoad;
class QFFile;

struct KTLevelChunkReader {
    uint32_t tag;
    // What the loading screen shows before the reader runs (null: nothing), and its progress.
    const char* text;
    float progress;
    void (*read)(KTLevelLoad& load, QFFile& file);
};

const std::vector<KTLevelChunkReader>& ProtoLevelChunkReaders();
const std::vector<KTLevelChunkReader>& MissionChunkReaders();
