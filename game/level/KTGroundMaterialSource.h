#pragma once
// A sector that gives the ground under it a material (the material zones).

#include <cstdint>

class KTGroundMaterialSource {
public:
    virtual ~KTGroundMaterialSource() = default;
    virtual int32_t GroundMaterial() const = 0;
};
