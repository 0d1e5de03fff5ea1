/*
 * Turns a 16-step direction index into a vector and passes a point's coordinates through an
 * archive.
 */
#include "QFLibNG/QFGeoPoint2D.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"

namespace {
// sin and -cos of k * 22.5 degrees, as float tables so every caller gets the same bits.
constexpr float kDirectionX[16] = {
    0.0f, 0.38268343f,  0.70710677f,  0.9238795f,  1.0f,  0.9238795f,  0.70710677f,  0.38268343f,
    0.0f, -0.38268343f, -0.70710677f, -0.9238795f, -1.0f, -0.9238795f, -0.70710677f, -0.38268343f,
};
constexpr float kDirectionY[16] = {
    -1.0f, -0.9238795f, -0.70710677f, -0.38268343f, 0.0f, 0.38268343f,  0.70710677f,  0.9238795f,
    1.0f,  0.9238795f,  0.70710677f,  0.38268343f,  0.0f, -0.38268343f, -0.70710677f, -0.9238795f,
};
}  // namespace

QFGeoPoint2D& QFGeoPoint2D::FromDirection16(uint32_t k, float f)
{
    // The mask wraps the index, so 17 reads as 1 and a converted -1 as 15.
    const uint32_t i = k & 15u;
    x = kDirectionX[i];
    // Only y takes the factor, which puts the vector in the compressed space: with f = 0.5, step 8
    // gives (0, 0.5).
    y = f * kDirectionY[i];
    return *this;
}

bool QFGeoPoint2D::Serialize(QFFile& archive)
{
    // A negative count means failure, and a failed x leaves y unattempted.
    if (archive.ReadWrite(&x, sizeof x) < 0 || archive.ReadWrite(&y, sizeof y) < 0) {
        return ReportError(false, "QFGeoPoint2D", __LINE__, "Serialize failed reason is %s",
                           archive.ErrorText().c_str());
    }
    return true;
}
