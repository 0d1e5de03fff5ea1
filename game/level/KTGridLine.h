#pragma once
// The level's typed segments: walls, zone borders, bonds and the like. The grid keeps each one
// at the index of its id and in every cell it crosses, and hands them out by kind bits.

#include <atomic>
#include <cstdint>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoSegment2D.h"

class KTLevelElement;
class KTSector;
class KTSectorLine;
class KTSectorMotionArea;
class QFDrawManager;

// Kind bits of the line family; a line's kind word is the sum of its bits.
namespace KTLineKind {
constexpr uint32_t FlippedNormal = 1;  // the sector line's normal points the other way
constexpr uint32_t Obstacle = 2;       // repels moving elements
constexpr uint32_t Bond = 4;
constexpr uint32_t ReportsCrossing = 8;
constexpr uint32_t ScriptSector = 16;
constexpr uint32_t MaterialZone = 32;
constexpr uint32_t Patch = 64;
constexpr uint32_t SectorLine = 128;
constexpr uint32_t TwoSided = 256;  // the sector line also repels behind its normal
constexpr uint32_t Corner = 512;
constexpr uint32_t Jump = 1024;
constexpr uint32_t LightZone = 2048;
}  // namespace KTLineKind

class KTGridLine {
public:
    QFGeoSegment2D segment;  // start is p1, end is p2
    uint32_t kind = 0;
    // Read by the pathfinder's thread while the main thread may switch it: an atomic byte.
    std::atomic<uint8_t> active{1};
    uint32_t id;
    KTSector* owner = nullptr;           // not owned
    uint16_t floor = 0;                  // only corner polylines and jump lines set it
    KTSectorMotionArea* area = nullptr;  // likewise

    // Takes the next line id.
    KTGridLine();
    virtual ~KTGridLine() = default;
    KTGridLine(const KTGridLine&) = delete;
    KTGridLine& operator=(const KTGridLine&) = delete;

    // Debug display of the line clipped to the view, on surface 0.
    virtual void Draw(QFDrawManager& draw, const QFGeoBoundingBox2D& view, uint16_t colour);
    // Tells the owner sector, when there is one.
    virtual void OnCrossed(KTLevelElement* element);

    void Set(const QFGeoPoint2D& p1, const QFGeoPoint2D& p2, KTSector* owner_);
    const QFGeoPoint2D& P1() const { return segment.start; }
    const QFGeoPoint2D& P2() const { return segment.end; }
    float MinX() const { return segment.start.x < segment.end.x ? segment.start.x : segment.end.x; }
    float MaxX() const { return segment.start.x < segment.end.x ? segment.end.x : segment.start.x; }
    float MinY() const { return segment.start.y < segment.end.y ? segment.start.y : segment.end.y; }
    float MaxY() const { return segment.start.y < segment.end.y ? segment.end.y : segment.start.y; }

    // The line as a sector line, or null: kind bits alone do not tell the class.
    KTSectorLine* AsSectorLine() const { return m_sectorLine; }

    bool IsActive() const { return active.load(std::memory_order_relaxed) != 0; }
    void SetActive(uint8_t value) { active.store(value, std::memory_order_relaxed); }

    // Clips the segment to the view and draws it shifted by the view's minimum corner.
    static void DrawClipped(QFDrawManager& draw, const QFGeoBoundingBox2D& view,
                            const QFGeoSegment2D& segment, uint16_t colour);

protected:
    KTSectorLine* m_sectorLine = nullptr;
};
