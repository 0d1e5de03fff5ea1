#pragma once
// Shared pieces of the level tests: a recording stand-in for a world element, and files made
// from record bytes.

#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "game/level/KTLevelElement.h"
#include "support/TestSupport.h"

namespace leveltest {

// Answers what the level asks of an element and records what the level does to it.
class RecordingElement : public KTLevelElement {
public:
    uint32_t kindWord = 12;  // a player character
    KTMapPosition position;
    KTSightObstacle* area = nullptr;
    QFGeoVector2D motion;
    KTSectorCorner* corner = nullptr;
    std::vector<KTSightObstacle*> areaChanges;
    int updates = 0;
    int cornerCalls = 0;

    uint32_t KindWord() const override { return kindWord; }
    KTMapPosition MapPosition() const override { return position; }
    KTSightObstacle* ProjectionArea() const override { return area; }
    QFGeoVector2D MotionVector() const override { return motion; }
    void ChangeProjectionArea(KTSightObstacle* a) override
    {
        area = a;
        areaChanges.push_back(a);
    }
    void UpdatePlacement() override { ++updates; }
    void SetCurrentCorner(KTSectorCorner* c) override
    {
        corner = c;
        ++cornerCalls;
    }
};

// A file holding the bytes, opened for reading.
class RecordFile {
public:
    explicit RecordFile(const std::string& bytes)
    {
        m_path = m_dir / "record.bin";
        testsupport::WriteFile(m_path, bytes);
        m_file.Open(m_path, QFFile::ModeRead);
    }
    QFFile& File() { return m_file; }

private:
    testsupport::ScratchDir m_dir;
    std::string m_path;
    QFFile m_file;
};

}  // namespace leveltest
