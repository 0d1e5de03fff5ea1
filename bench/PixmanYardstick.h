#pragma once
// The pixman images of one yardstick call of the blit benchmarks; released with the object.
// Included only where pixman is.

#include <pixman.h>

namespace bench {

struct PixmanImages {
    pixman_image_t *src = nullptr, *mask = nullptr, *dst = nullptr;
    pixman_op_t op = PIXMAN_OP_OVER;
    int w = 0, h = 0;
    PixmanImages() = default;
    PixmanImages(const PixmanImages&) = delete;
    PixmanImages& operator=(const PixmanImages&) = delete;
    ~PixmanImages()
    {
        for (pixman_image_t* i : {src, mask, dst})
            if (i) pixman_image_unref(i);
    }
    void operator()() const { pixman_image_composite32(op, src, mask, dst, 0, 0, 0, 0, 0, 0, w, h); }
};

}  // namespace bench
