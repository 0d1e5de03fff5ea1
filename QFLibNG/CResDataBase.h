#pragma once
// Base of the localized tables: records read field by field, where a failed read throws so that
// the half-read record can be dropped in one place.

#include <cstdint>
#include <vector>

class QFFile;

class CResDataBase {
public:
    struct SSerializeError {};

    virtual ~CResDataBase() = default;

    // One 4-byte value; throws SSerializeError when the file has fewer bytes left.
    static uint32_t ReadValue(QFFile& file);
    // A group of words read in one piece (all or nothing).
    static void ReadWords(QFFile& file, uint32_t* words, uint32_t count);
    // A count, then that many values; a count beyond what is left of the file throws before
    // anything is allocated.
    static void ReadList(QFFile& file, std::vector<uint32_t>& values);
    static uint32_t ReadCount(QFFile& file, uint32_t bytesPerItem);
};
