// A sprite bank and its index from outside files: the input is a u32 index length, the index
// (Data/Drybarrel.dic) and then the bank (Data/Drybarrel.bks). Every frame is fetched and drawn
// in every mode into a viewport of its size; faults end in a fatal report, never a crash.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzFile.h"
#include "QFLibNG/QFViewport.h"
#include "game/sprites/KTFrameHolder.h"

namespace {

void WriteBytes(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    fuzzfile::WriteInput(data, 0);  // installs the hooks
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("marrowgate-fuzz-bank-" + std::to_string(getpid()));
    static bool entered = false;
    if (!entered) {
        std::filesystem::create_directories(folder / "Data");
        std::filesystem::current_path(folder);
        entered = true;
    }
    uint32_t indexSize = 0;
    std::memcpy(&indexSize, data, 4);
    const size_t index = std::min<size_t>(indexSize, size - 4);
    WriteBytes(folder / "Data/Drybarrel.dic", data + 4, index);
    WriteBytes(folder / "Data/Drybarrel.bks", data + 4 + index, size - 4 - index);
    try {
        KTFrameHolder frames;
        if (!frames.Load(size % 2 ? KTFrameHolder::BankAccess::ReadThroughFile
                                  : KTFrameHolder::BankAccess::MapWhenPossible))
            return 0;
        std::vector<uint16_t> pixels;
        for (uint32_t i = 0; i < frames.FrameCount() && i < 256; ++i) {
            const uint32_t w = (frames.GetFrameWidth(i) + 3u) / 4u * 4u, h = frames.GetFrameHeight(i);
            if (uint64_t{w} * h > (1u << 20)) continue;
            pixels.assign(size_t{w} * h + 1, 0);
            QFViewport view;
            view.width = static_cast<uint16_t>(w);
            view.height = static_cast<uint16_t>(h);
            view.pitch = int32_t(2 * w);
            view.pixels = pixels.data();
            frames.BlitFrame(view, i, 0.3f, KTFrameHolder::NoDictionary);
            frames.BlitFrameNoShadow(view, i, 1.0f, 0);
            frames.BlitFrameSilhouette(view, i, 0x1234, 0.0f, 0);
            frames.BlitFrameTinted(2, view, i, KTFrameHolder::NoDictionary, 0x4321);
            frames.BlitFrameTinted(3, view, i, 1, 0);
            frames.ReleaseFrame(i);
        }
    } catch (const fuzzfile::Fatal&) {
    }
    return 0;
}
