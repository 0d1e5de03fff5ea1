#pragma once
// Helpers of the picture tests: the words of a picture, a 16-bit picture from words, and a load
// that must be refused with the file's name and the reason.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "QFLibNG/QFPicture.h"
#include "support/TestSupport.h"

namespace picturetest {

using Warnings = testsupport::CollectWarnings;

inline uint32_t U32At(const std::string& bytes, size_t at)
{
    return static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8) |
           (static_cast<uint8_t>(bytes[at + 2]) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24);
}

inline std::vector<uint16_t> PixelsOf(const QFPicture& p)
{
    return std::vector<uint16_t>(p.Pixels16(), p.Pixels16() + p.DataSize() / 2);
}

// A 16-bit picture of the given format and words.
inline void Fill16(QFPicture& p, uint32_t format, uint16_t w, uint16_t h, const std::vector<uint16_t>& words)
{
    auto* block = new uint8_t[words.size() * 2];
    std::memcpy(block, words.data(), words.size() * 2);
    p.AdoptPixels(format, w, h, block, static_cast<uint32_t>(words.size() * 2));
}

// Loading the bytes fails, leaves no pixels and says which file and why, once.
inline void ExpectRefused(QFPicture& p, const std::string& bytes, const std::string& name,
                          const std::string& reason)
{
    testsupport::ScratchDir dir;
    testsupport::WriteFile(dir / name, bytes);
    Warnings warnings;
    EXPECT_FALSE(p.Load(dir / name));
    EXPECT_FALSE(p.HasData());
    EXPECT_EQ(p.Pixels(), nullptr);
    ASSERT_EQ(warnings.texts.size(), 1u);
    EXPECT_NE(warnings.texts[0].find(name), std::string::npos) << warnings.texts[0];
    EXPECT_NE(warnings.texts[0].find(reason), std::string::npos) << warnings.texts[0];
}

}  // namespace picturetest
