#pragma once
// One character profile's exclamations: lists of indexes into a string table of the resource
// manager. Read from "actor" + id + ".dat" in the Exclamations folder.

#include <cstdint>
#include <vector>

class QFFile;

struct QFActorRecord {
    static constexpr const char* kPrefix = "actor";
    static constexpr const char* kExtension = ".dat";
    // Records stay in the order they were added.
    static constexpr bool kSorted = false;

    uint32_t id = 0;
    char tag[4] = {'N', 'E', 'U', 'F'};
    uint32_t wordA = 2;
    uint32_t wordB = 0xFFFFFFFF;
    // lines[row][col]: index of a text in the string table.
    std::vector<std::vector<uint32_t>> lines;
    uint32_t stringTable = 0xFFFFFFFF;

    // Throws CResDataBase::SSerializeError when the file is cut short.
    void Read(QFFile& file);
};
