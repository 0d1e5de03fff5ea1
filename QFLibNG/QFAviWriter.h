#pragma once
// Records play as an AVI video: each capture opens a new numbered file, and the frame loop hands
// it frames, which the writer reads from a surface of the draw manager, subsamples and stores as
// 5-5-5 pixels. The game never switches capture on; developers can.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/PlatformAviFile.h"

class QFAviWriter {
public:
    QFAviWriter();
    virtual ~QFAviWriter();
    QFAviWriter(const QFAviWriter&) = delete;
    QFAviWriter& operator=(const QFAviWriter&) = delete;

    // Starts a capture of surfaceId, every step-th pixel in both directions, into a new file named
    // after the base in name; name returns the file's name.
    bool Open(std::string& name, int32_t surfaceId, uint16_t step);
    bool WriteFrame();
    bool WriteFrameAveraged();
    bool Close();

    uint32_t FrameCounter() const { return m_frameCounter; }
    uint32_t FrameWidth() const { return m_frameWidth; }
    uint32_t FrameHeight() const { return m_frameHeight; }

private:
    bool Capture(bool averaged);

    platform::AviFileWriter m_file;
    uint32_t m_frameCounter = 0;
    int32_t m_surfaceId = 0;
    uint16_t m_step = 1;
    uint32_t m_frameWidth = 0;
    uint32_t m_frameHeight = 0;
    std::vector<uint16_t> m_frame;
};
