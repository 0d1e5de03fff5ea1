#pragma once
// Uncompressed true-colour TGA files (8, 16, 24 and 32 bits per pixel); screenshots are
// written this way.

#include <cstdint>
#include <string>

#include "QFLibNG/QFPicture.h"

class QFPictureTGA : public QFPicture {
public:
    static constexpr uint32_t kHeaderSize = 18;
    // Image descriptor bit: rows are stored from the top one down.
    static constexpr uint8_t kTopOrigin = 0x20;

    QFPictureTGA() = default;
    ~QFPictureTGA() override = default;

    QFPictureInfo ReadInfo(const std::string& fileName) override;
    bool Load(const std::string& fileName) override;
    bool Read(QFFile& file) override;
    bool Save(const std::string& fileName) override;
    bool Write(QFFile& file) override;
};
