/*
 * Checks DxErrorName on sample codes, known and unknown, then counts the named codes in three
 * whole ranges, so that a lost or added name shows up even where no sample covers it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "QFLibNG/QFErrorReporter.h"

TEST(DxErrorNameTest, NamesTheDirectXResultsAndNothingElse)
{
    const std::pair<uint32_t, const char*> table[] = {
        {0x887601C2, "DDERR_SURFACELOST"},
        {0x88760005, "DDERR_ALREADYINITIALIZED"},
        {0x887602BB, "DDERR_DEVICEDOESNTOWNSURFACE"},
        {0x88770820, "DPERR_LOGONDENIED"},
        {0x88780096, "DSERR_BUFFERLOST"},
        {0x80004005, "DxERR_GENERIC"},
        {0x00000000, "Dx_OK"},
        {0x00000001, "DI_BUFFEROVERFLOW/DI_NOEFFECT/DI_NOTATTACHED/DI_PROPNOEFFECT"},
        {0x8007001E, "DIERR_INPUTLOST"},
        {0x800704DF, "DIERR_ALREADYINITIALIZED"},
        {0x88760001, "Not a valid DX Errorcode!"},  // a DirectDraw value without a name
        {0xFFFFFFFF, "Not a valid DX Errorcode!"},
    };
    std::string name;
    for (const auto& [code, text] : table) EXPECT_EQ(DxErrorName(name, code), text) << std::hex << code;

    // Each facility names exactly its rows of the table.
    const std::pair<uint32_t, int> facilities[] = {{0x88760000, 101}, {0x88770000, 45}, {0x88780000, 10}};
    for (const auto& [base, expected] : facilities) {
        int named = 0;
        // The high word stays fixed while the low one takes all 65536 values, so base 0x88760000
        // covers 0x88760000 to 0x8876FFFF. A name added to or dropped from one of these ranges
        // changes its expected count.
        for (uint32_t low = 0; low <= 0xFFFF; ++low)
            if (DxErrorName(name, base + low) != "Not a valid DX Errorcode!") ++named;
        EXPECT_EQ(named, expected) << std::hex << base;
    }
}
