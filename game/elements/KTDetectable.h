#pragma once
// One element a human perceives, kept by value in one of the human's detection lists. The
// element is held by id; the saved form names it by its position in the world's element list in
// id order, which stays right when elements were removed before the save.

#include <cstdint>

class KTEngine;
class KTWorldElement;
class QFFile;

class KTDetectable {
public:
    static constexpr const char* ClassName = "KTDetectable";
    // The category of a record not in a list yet.
    static constexpr uint32_t NoCategory = 6;
    static constexpr uint16_t FullLevel = 1000;
    // The saved index of no element.
    static constexpr uint16_t NoIndex = 54321;

    KTDetectable() = default;
    explicit KTDetectable(int32_t element) : elementId(element) {}

    // The element through the world; null for none or when it is gone.
    KTWorldElement* Element(const KTEngine& world) const;

    // Signature, category, seen, armed, level, then the element's saved index. A field that
    // fails warns with the file's reason; an index at or beyond the element list fails without a
    // message. A record read back has its heard flag clear.
    bool Serialize(QFFile& file, const KTEngine& world);

    int32_t elementId = -1;
    uint32_t category = NoCategory;
    uint8_t seen = 0;
    uint8_t heard = 0;  // list 0 only; not saved
    uint8_t armed = 0;
    uint16_t level = 0;
};
