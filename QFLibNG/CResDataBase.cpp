/*
 * Turns the reads of table records into calls that throw SSerializeError on failure, so a record
 * reader can run field after field without testing results.
 */
#include "QFLibNG/CResDataBase.h"

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFFileFields.h"

uint32_t CResDataBase::ReadValue(QFFile& file)
{
    uint32_t v = 0;
    if (!qffields::Read(file, v)) throw SSerializeError{};
    return v;
}

void CResDataBase::ReadWords(QFFile& file, uint32_t* words, uint32_t count)
{
    uint8_t bytes[64];
    // The buffer holds 16 words, so a request for 17 throws before the file is touched.
    if (count * 4 > sizeof bytes || !qffields::ReadBytes(file, bytes, count * 4)) throw SSerializeError{};
    for (uint32_t i = 0; i < count; ++i)
        words[i] = bytes[4 * i] | (bytes[4 * i + 1] << 8) | (bytes[4 * i + 2] << 16) |
                   (static_cast<uint32_t>(bytes[4 * i + 3]) << 24);
}

uint32_t CResDataBase::ReadCount(QFFile& file, uint32_t bytesPerItem)
{
    const uint32_t count = ReadValue(file);
    // With 4-byte items and 10 bytes left, 10 / 4 = 2 is the largest count accepted.
    if (bytesPerItem != 0 && count > qffields::Remaining(file) / bytesPerItem) throw SSerializeError{};
    return count;
}

void CResDataBase::ReadList(QFFile& file, std::vector<uint32_t>& values)
{
    values.assign(ReadCount(file, 4), 0);
    for (auto& v : values) v = ReadValue(file);
}
