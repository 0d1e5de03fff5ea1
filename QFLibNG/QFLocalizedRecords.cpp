// Reading of the two localized record kinds, in their files' field order.
#include "QFLibNG/CResDataBase.h"
#include "QFLibNG/QFActorRecord.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFFileFields.h"
#include "QFLibNG/QFMissionRecord.h"

// Any failure leaves by exception. QFLocalizedTable::Load reads into a local record, so a
// half-filled one never reaches the cache; it also drops an entry already held under that id.
void QFActorRecord::Read(QFFile& file)
{
    if (!qffields::ReadBytes(file, tag, 4)) throw CResDataBase::SSerializeError{};
    wordA = CResDataBase::ReadValue(file);
    wordB = CResDataBase::ReadValue(file);
    stringTable = CResDataBase::ReadValue(file);
    // Each line needs at least its own four-byte count, hence the 4.
    lines.assign(CResDataBase::ReadCount(file, 4), {});
    for (auto& line : lines) CResDataBase::ReadList(file, line);
}

void QFMissionRecord::Read(QFFile& file)
{
    textTable = CResDataBase::ReadValue(file);
    value = CResDataBase::ReadValue(file);
    // An item takes at least its two words and its count.
    items.assign(CResDataBase::ReadCount(file, 12), {});
    for (auto& item : items) {
        item.first = CResDataBase::ReadValue(file);
        item.second = CResDataBase::ReadValue(file);
        CResDataBase::ReadList(file, item.values);
    }
    // The count stands ahead of groupHead in the file, with the group's values behind it, so it
    // waits in a local until groupHead is read.
    const uint32_t count = CResDataBase::ReadCount(file, 4);
    groupHead = CResDataBase::ReadValue(file);
    group.assign(count, 0);
    for (auto& v : group) v = CResDataBase::ReadValue(file);
    CResDataBase::ReadWords(file, words, 4);
    CResDataBase::ReadWords(file, pair, 2);
}
