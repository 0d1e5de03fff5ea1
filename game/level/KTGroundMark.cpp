/*
 * Keeps a list of floor marks and plays each through its frames with one shared sprite and one
 * shared surface. Prepare must run before Draw, as it fills the sprite's animation row and creates
 * the surface that Draw renders into. AddMark only appends to the list; Draw advances the marks
 * and drops the finished ones. Serialize stores the list alone, so the sprite and surface have to
 * be prepared separately after a load.
 */
#include "game/level/KTGroundMark.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/level/KTLevelSprite.h"
#include "game/level/KTMissionView.h"

KTGroundMark::KTGroundMark(std::unique_ptr<KTLevelSprite> sprite, KTLevelCanvas& canvas,
                           KTLevelFrames& frames)
    : m_sprite(std::move(sprite)), m_canvas(canvas), m_frames(frames)
{
}

KTGroundMark::~KTGroundMark()
{
    if (m_surface != -1) m_canvas.DeleteSurface(m_surface);
}

void KTGroundMark::Prepare()
{
    uint32_t states = 0;
    QFPointList2D offsets;
    const uint32_t first = m_frames.GetSurfaceFromResource(FrameResource, states, offsets);
    m_sprite->FillRow(0, first, FrameCount, 2, 0, offsets);
    const uint16_t w = m_sprite->GetFrameWidth(), h = m_sprite->GetFrameHeight();
    // Preparing again replaces the surface rather than leaking the first one.
    if (m_surface != -1) m_canvas.DeleteSurface(m_surface);
    m_surface = m_canvas.CreateSurface(w, h);
    // The footprint is centred on the origin: a 40 by 20 frame gives -20 to 20 across and -10 to
    // 10 down.
    m_sprite->SetFootprint(QFGeoBoundingBox2D(-w / 2.0f, -h / 2.0f, w / 2.0f, h / 2.0f));
}

bool KTGroundMark::AddMark(const QFGeoPoint2D& point, int16_t layer)
{
    const QFGeoPoint2D half = m_sprite->GetHalfExtents();
    Mark mark;
    // The mark keeps a corner, not the centre: with half extents (20, 10), an order at (100, 80)
    // is stored as (80, 70).
    mark.point = QFGeoPoint2D(point.x - half.x, point.y - half.y);
    mark.layer = layer;
    m_marks.Append(mark);
    return true;
}

bool KTGroundMark::Draw(int32_t target, const QFGeoBoundingBox2D& view, const QFGeoBoundingBox2D& screen)
{
    const KTMissionView* mission = KTMissionView::Current();
    const uint32_t frame = mission ? mission->FrameCounter() : 0;
    const uint16_t blitValue = mission ? mission->BlitValue() : 0;
    int32_t i = 0;
    while (i < static_cast<int32_t>(m_marks.Count())) {
        Mark mark = m_marks.At(i);
        // A step past the last frame (from a damaged savegame) has nothing to show.
        if (mark.step < FrameCount) {
            m_sprite->SetScreenPoint(mark.point);
            m_sprite->SetLayer(mark.layer);
            if (m_sprite->IsInView(view)) {
                m_sprite->ApplyMapPosition();
                m_sprite->SetFrame(0, mark.step);
                // Stepping comes after SetFrame, so this pass still shows the old frame: step 5 on
                // an even frame draws frame 5, becomes 6 and is removed below. Without a mission
                // the counter is 0, which is even, so the mark steps on each draw.
                if (frame % 2 == 0) ++mark.step;
                m_sprite->Draw(m_surface, true);
                QFGeoBoundingBox2D source, destination;
                if (m_sprite->ClipToView(view, source, destination, screen.min)) {
                    m_canvas.BlitSoftware(m_surface, source, target, destination, blitValue,
                                          m_frames.GetColourKey(), 1);
                }
            }
        }
        if (mark.step >= FrameCount) {
            // The index stays put, because another mark may now stand at i; advancing here would
            // skip it for this pass.
            m_marks.RemoveAt(i);
        } else {
            // The loop worked on a copy, so the new step is lost unless it is written back.
            m_marks.At(i) = mark;
            ++i;
        }
    }
    return true;
}

bool KTGroundMark::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTGroundMark");
    auto failed = [](const char* reason) {
        return ReportError(false, "KTgroundmark", __LINE__, "Serialize failed reason is %s", reason);
    };
    if (!file.IsReading()) {
        int32_t count = static_cast<int32_t>(m_marks.Count());
        if (file.ReadWriteValue(count) < 0) return failed(file.ErrorText().c_str());
        for (int32_t i = 0; i < count; ++i) {
            Mark& mark = m_marks.At(i);
            if (file.ReadWriteValue(mark.step) < 0 || file.ReadWriteValue(mark.layer) < 0 ||
                !mark.point.Serialize(file)) {
                return failed(file.ErrorText().c_str());
            }
        }
        return true;
    }
    // Emptied before the count is read, so a failed load never leaves old marks mixed with new
    // ones.
    m_marks.Clear();
    int32_t count = 0;
    if (file.ReadWriteValue(count) < 0) return failed(file.ErrorText().c_str());
    // Nothing is allocated ahead from the count: each mark read checks itself, and a file cut
    // short keeps the marks before the cut.
    if (count < 0) return failed("the mark count is negative");
    for (int32_t i = 0; i < count; ++i) {
        Mark mark;
        if (file.ReadWriteValue(mark.step) < 0 || file.ReadWriteValue(mark.layer) < 0 ||
            !mark.point.Serialize(file)) {
            return failed(file.ErrorText().c_str());
        }
        m_marks.Append(mark);
    }
    return true;
}
