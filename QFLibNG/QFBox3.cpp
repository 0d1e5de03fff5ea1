#include "QFLibNG/QFBox3.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFVector3.h"

void QFBox3::Extend(float x, float y, float z)
{
    // Both tests on every call: the first point of an empty box sets min and max alike.
    if (xmin > x) xmin = x;
    if (x > xmax) xmax = x;
    if (ymin > y) ymin = y;
    if (y > ymax) ymax = y;
    if (zmin > z) zmin = z;
    if (z > zmax) zmax = z;
}

bool QFBox3::Contains(const QFVector3& v) const
{
    return xmin <= v.x && v.x <= xmax && ymin <= v.y && v.y <= ymax && zmin <= v.z && v.z <= zmax;
}

bool QFBox3::Serialize(QFFile& file)
{
    float* fields[] = {&xmin, &xmax, &ymin, &ymax, &zmin, &zmax};
    for (float* f : fields) {
        if (file.ReadWrite(f, 4) != 0) {
            return ReportError(false, "qf3dstuff", __LINE__, "Serialize failed reason is %s",
                               file.ErrorText().c_str());
        }
    }
    return true;
}
