/*
 * Produces sprite banks: the frame data, the index that describes it and the palette, together
 * with the drawn demo pictures that fill them. A picture is drawn in 5-6-5 with a key colour for
 * empty pixels, then stored either as row spans by PackStream or as codes into a table of
 * four-pixel entries by CodePicture. DemoSpriteBank collects the frames in a fixed order, and
 * WriteDemoSpriteBank puts bank, index and palette on disk. Bank and Index both take their offsets
 * from Layout, which keeps the two files in step. SpriteBankCase builds small banks for special
 * layouts.
 */
#include "tools/SpriteBankFiles.h"

#include <cmath>
#include <iterator>
#include <map>
#include <system_error>

#include "tools/ByteWriter.h"
#include "tools/FileWriting.h"

namespace fixtures {

namespace {

std::string Values(const std::vector<uint16_t>& values)
{
    ByteWriter w;
    for (uint16_t v : values) w.U16(v);
    return w.Str();
}

// Where each frame's data goes in the bank.
std::vector<uint32_t> Layout(const SpriteBank& bank)
{
    std::vector<uint32_t> offsets;
    uint32_t at = 0;
    for (const BankFrame& f : bank.frames) {
        // A given offset replaces the computed one for this frame alone. The running total still
        // grows by the frame's data, so the frames after it land where they would have been
        // anyway.
        offsets.push_back(f.offset ? *f.offset : at);
        at += static_cast<uint32_t>(f.data.size() * 2);
    }
    return offsets;
}

}  // namespace

std::string SpriteBank::Bank() const
{
    // Offsets given on purpose still find their frame's data: bit 0 of an offset is not read.
    std::string bytes;
    const std::vector<uint32_t> offsets = Layout(*this);
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string data = Values(frames[i].data);
        // Offset 9 puts the data at byte 8, while Index still stores 9.
        const size_t at = offsets[i] & ~1u;
        // The bank grows when needed and does not shrink, so frames may come in any offset order.
        // Gaps are filled with zeros, and where frames overlap the later one wins.
        if (bytes.size() < at + data.size()) bytes.resize(at + data.size(), '\0');
        bytes.replace(at, data.size(), data);
    }
    return bytes;
}

std::string SpriteBank::Index() const
{
    ByteWriter w;
    w.U32(stamp).U16(static_cast<uint16_t>(groups.size()));
    for (const std::vector<uint16_t>& g : groups) {
        // The stored count is in entries of four values, so 8 values count as 2. All values are
        // written after it, so a group's length must be a multiple of four for the reader to stay
        // in step.
        w.U16(static_cast<uint16_t>(g.size() / 4));
        for (uint16_t v : g) w.U16(v);
    }
    const std::vector<uint32_t> offsets = Layout(*this);
    w.U32(static_cast<uint32_t>(frames.size()));
    for (size_t i = 0; i < frames.size(); ++i) {
        const BankFrame& f = frames[i];
        w.U16(f.width).U16(f.height).U32(offsets[i]);
        // The size is in bytes, two per stored word, unless the frame brings its own, which goes
        // in as given and leaves the data itself alone.
        w.U32(f.size ? *f.size : static_cast<uint32_t>(f.data.size() * 2)).U16(f.group);
    }
    return w.Str();
}

// Each row is cut to the span from its first to its last pixel that is not the key. Key pixels
// inside the span are stored like the others: key, A, key, B gives 1, 3, A, key, B.
std::vector<uint16_t> PackStream(const Picture565& picture)
{
    std::vector<uint16_t> out;
    for (uint32_t y = 0; y < picture.height; ++y) {
        const uint16_t* row = picture.pixels.data() + size_t{y} * picture.width;
        int32_t first = -1, last = -1;
        for (uint32_t x = 0; x < picture.width; ++x)
            if (row[x] != kFrameKey) {
                if (first < 0) first = int32_t(x);
                last = int32_t(x);
            }
        // A row of nothing but key pixels has no first column, so it gets the empty mark and no
        // pixels.
        if (first < 0) {
            out.push_back(0xFFFF);
            out.push_back(0xFFFF);
            continue;
        }
        out.push_back(static_cast<uint16_t>(first));
        out.push_back(static_cast<uint16_t>(last));
        out.insert(out.end(), row + first, row + last + 1);
    }
    return out;
}

// Codes each row in groups of four pixels and appends groups not yet in the table. The caller may
// pass the same table for several pictures; earlier codes stay valid because entries are only
// added at the end.
std::vector<uint16_t> CodePicture(const Picture565& picture, std::vector<uint16_t>& table)
{
    // Starts from the entries already in the table, so that they are reused. If the table holds an
    // entry twice, emplace keeps the first, and the lower code is used.
    std::map<std::vector<uint16_t>, uint16_t> known;
    for (size_t e = 0; e + 4 <= table.size(); e += 4)
        known.emplace(std::vector<uint16_t>(table.begin() + long(e), table.begin() + long(e) + 4),
                      static_cast<uint16_t>(e / 4));
    std::vector<uint16_t> codes;
    for (uint32_t y = 0; y < picture.height; ++y)
        for (uint32_t x = 0; x < picture.width; x += 4) {
            // Columns beyond the right edge stay key-coloured: a row of 6 pixels gives 2 codes,
            // the second padded with two key pixels.
            std::vector<uint16_t> entry(4, kFrameKey);
            for (uint32_t k = 0; k < 4 && x + k < picture.width; ++k)
                entry[k] = picture.pixels[size_t{y} * picture.width + x + k];
            auto found = known.find(entry);
            if (found == known.end()) {
                // The code is taken before the table grows: with 8 values in the table the new
                // entry becomes code 2. Codes have 16 bits, which limits a table to 65536 entries.
                found = known.emplace(entry, static_cast<uint16_t>(table.size() / 4)).first;
                table.insert(table.end(), entry.begin(), entry.end());
            }
            codes.push_back(found->second);
        }
    return codes;
}

std::string PaletteFile(const std::vector<uint16_t>& table) { return Values(table); }

bool WriteSpriteBank(const std::filesystem::path& root, const SpriteBank& bank, std::string& error)
{
    // The index is written only after the bank succeeded; if the index then fails, the new bank
    // file stays on disk.
    return WriteFileBytes(root / "Data/Drybarrel.bks", bank.Bank(), error) &&
           WriteFileBytes(root / "Data/Drybarrel.dic", bank.Index(), error);
}

// A hat or shirt colour of 0 makes DrawFigure leave that part out, so black itself cannot be used
// for either.
DemoFigureColours DemoFigurePalette(DemoFigureKind kind)
{
    constexpr uint16_t skin = 0xFD2F, brownHair = 0x6A05, blackHair = 0x2104, boots = 0x18C3;
    switch (kind) {
        case DemoFigureKind::Gangster:
            return {skin, blackHair, 0x18E3, 0x3186, 0x2945, boots, 0xEF7D, false};
        case DemoFigureKind::Police:
            return {skin, brownHair, 0x10AD, 0x2B5A, 0x194E, boots, 0, false};
        case DemoFigureKind::Man:
            return {skin, brownHair, 0, 0x8A85, 0xA4CE, 0x5222, 0xDEDB, false};
        case DemoFigureKind::Woman:
            return {skin, 0xC3C4, 0, 0xB0C4, 0xB0C4, 0x6000, 0, true};
        case DemoFigureKind::Reporter:
            return {skin, brownHair, 0x6B4D, 0x8C71, 0x6B4D, boots, 0xDEDB, false};
        case DemoFigureKind::Count:
            break;
    }
    // Count and values outside the enum get the Gangster colours. The call goes one level deep, as
    // that case returns directly.
    return DemoFigurePalette(DemoFigureKind::Gangster);
}

namespace {

// The dark rim round the figure's drawn pixels, over the key and the shadow beside them.
void OutlineFigure(Picture565& p)
{
    // Positions outside the picture count as empty, so the neighbour tests below need no bounds
    // checks. Rim pixels are not body either, which keeps the rim one pixel wide.
    const auto body = [&p](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= p.width || y >= p.height) return false;
        const uint16_t c = p.pixels[size_t(y) * p.width + size_t(x)];
        return c != kFrameKey && c != kShadowMarker && c != kDemoFigureOutline;
    };
    std::vector<size_t> rim;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            if (!body(x, y) && (body(x - 1, y) || body(x + 1, y) || body(x, y - 1) || body(x, y + 1)))
                rim.push_back(size_t(y) * p.width + size_t(x));
    for (size_t i : rim) p.pixels[i] = kDemoFigureOutline;
}

// Declared ahead because the two public functions below call it before its definition.
Picture565 DrawFigure(uint32_t direction, int32_t step, DemoFigureKind kind, bool crouched);

}  // namespace

Picture565 DemoFigure(uint32_t direction, int32_t step, DemoFigureKind kind)
{
    return DrawFigure(direction, step, kind, false);
}

Picture565 DemoCrouchedFigure(uint32_t direction, int32_t step, DemoFigureKind kind)
{
    return DrawFigure(direction, step, kind, true);
}

namespace {

// Paints from back to front, later parts covering earlier ones: shadow, legs, body, skirt, head,
// hat, collar, eyes, chest marker and finally the rim. A step other than 1 or 3, such as -1 for
// standing, keeps the legs together.
Picture565 DrawFigure(uint32_t direction, int32_t step, DemoFigureKind kind, bool crouched)
{
    const DemoFigureColours colours = DemoFigurePalette(kind);
    const uint16_t skin = colours.skin, hair = colours.hair, coat = colours.coat, trousers = colours.trousers,
                   boots = colours.boots, eye = 0x0841;
    Picture565 p;
    p.width = kDemoFigureWidth;
    p.height = kDemoFigureHeight;
    p.pixels.assign(size_t{p.width} * p.height, kFrameKey);
    // Clips to the picture, so parts shifted by the stride or the facing may run over its edge.
    auto set = [&](int32_t x, int32_t y, uint16_t c) {
        if (x >= 0 && y >= 0 && x < p.width && y < p.height) p.pixels[size_t(y) * p.width + size_t(x)] = c;
    };
    // One direction is 22.5 degrees. Index 0 gives (0, -1), up the screen, and index 4 gives (1,
    // 0), to the right.
    const double angle = double(direction % kDemoDirections) * 3.14159265358979 / 8.0;
    const double dx = std::sin(angle), dy = -std::cos(angle);
    const int32_t cx = 12;
    // The shadow on the ground, an ellipse under the feet.
    for (int32_t y = 42; y < 48; ++y)
        for (int32_t x = 2; x < 22; ++x) {
            // Measured from pixel centres, with the ellipse's centre at (12, 45) and half axes of
            // 10 and 3.
            const double ex = (x + 0.5 - 12.0) / 10.0, ey = (y + 0.5 - 45.0) / 3.0;
            if (ex * ex + ey * ey <= 1.0) set(x, y, kShadowMarker);
        }
    // Legs: apart in the walk's steps 1 and 3, across the walking direction's side. Under a
    // skirt they show from its hem, bare. Crouched, the upper body sits lower by the drop, the
    // steps are shorter and the thighs reach forward to the bent knees.
    const int32_t drop = crouched ? int32_t(kDemoCrouchDrop) : 0;
    // Integer division shortens the crouched stride from 3 to 1, and from -3 to -1.
    const int32_t stride = (step == 1 ? 3 : step == 3 ? -3 : 0) / (crouched ? 2 : 1);
    // The stride is split along the facing: to the right, step 1 gives spread 3 and lift 0; up the
    // screen, spread 0 and lift -3. The two legs take it with opposite signs.
    const int32_t spread = int32_t(std::lround(stride * dx)), lift = int32_t(std::lround(stride * dy));
    const int32_t waist = crouched ? 37 : 31;
    // Trousers start one row above the waist, under the body that is painted later, so no gap
    // opens between them.
    const int32_t hem = colours.skirt ? (crouched ? 41 : 37) : waist - 1;
    // A knee of 0 turns the forward reach off for a standing figure, since no leg row lies above
    // it.
    const int32_t knee = crouched ? 40 : 0, reach = int32_t(std::lround(3.0 * dx));
    for (int32_t y = hem; y < 44; ++y) {
        const bool foot = y >= 42;
        const uint16_t leg = foot ? boots : colours.skirt ? skin : trousers;
        const int32_t forward = y < knee ? reach : 0;
        // Each leg is three pixels wide, at columns 8 to 10 and 13 to 15 before shifting. The lift
        // applies below row 36 alone, so the upper part of the leg keeps its height.
        for (int32_t x = 0; x < 3; ++x) {
            set(cx - 4 + x - spread + forward, y - (y > 36 ? lift : 0), leg);
            set(cx + 1 + x + spread + forward, y + (y > 36 ? lift : 0), leg);
        }
    }
    // Body and arms; a skirt flares from the waist to its hem.
    for (int32_t y = 14 + drop; y < waist; ++y)
        for (int32_t x = cx - 6; x < cx + 6; ++x)
            set(x, y, (x == cx - 6 || x == cx + 5) && y > 16 + drop ? skin : coat);
    if (colours.skirt)
        for (int32_t y = waist - 1; y < hem; ++y) {
            // The half width grows by one every two rows: standing, the skirt is 10 pixels wide at
            // the waist and 16 at row 36, its last.
            const int32_t half = 5 + (y - waist + 1) / 2;
            for (int32_t x = cx - half; x < cx + half; ++x) set(x, y, coat);
        }
    // Head: hair on top and on the side turned away, all hair from behind (direction 0 faces up
    // the screen, away from the viewer); eyes towards the faced side.
    const bool fromBehind = dy < -0.5;
    for (int32_t y = 2 + drop; y < 14 + drop; ++y)
        for (int32_t x = cx - 5; x < cx + 5; ++x) {
            // Scales the head's ellipse to a unit circle. Facing right, the test hx * dx < -0.4
            // turns columns 7 to 9 into hair, the side turned away.
            const double hx = (x + 0.5 - cx) / 5.0, hy = (y + 0.5 - 8.0 - drop) / 6.0;
            if (hx * hx + hy * hy > 1.0) continue;
            set(x, y, fromBehind || y < 5 + drop || hx * dx < -0.4 ? hair : skin);
        }
    // A hat or a cap over the hair, its brim wider than the head.
    if (colours.hat != 0) {
        // The crown covers columns 8 to 15, the brim below it columns 6 to 17.
        for (int32_t y = 1 + drop; y < 5 + drop; ++y)
            for (int32_t x = cx - 4; x < cx + 4; ++x) set(x, y, colours.hat);
        for (int32_t x = cx - 6; x < cx + 6; ++x) set(x, 5 + drop, colours.hat);
    }
    // The shirt's collar in the open coat, seen from the front.
    if (colours.shirt != 0 && dy > -0.2)
        for (int32_t y = 14 + drop; y < 19 + drop; ++y)
            for (int32_t x = cx - 1 - (18 + drop - y) / 2; x <= cx + (18 + drop - y) / 2; ++x)
                set(x + int32_t(std::lround(2.0 * dx)), y, colours.shirt);
    if (!fromBehind) {
        // Seen from the front the eyes are at columns 10 and 13. Towards the side the pair shifts
        // by up to 3, and in near profile, from a dx of 0.8, the second eye is hidden.
        const int32_t ex = cx + int32_t(std::lround(3.0 * dx));
        set(ex - 2, 8 + drop, eye);
        if (std::fabs(dx) < 0.8) set(ex + 1, 8 + drop, eye);
    }
    // A marker on the chest towards the facing, so that every direction is told apart.
    const int32_t chest =
        crouched ? 32 + int32_t(std::lround(3.0 * dy)) : 22 + int32_t(std::lround(4.0 * dy));
    set(cx + int32_t(std::lround(4.0 * dx)), chest, 0xFFE0);
    // Comes last because the rim follows the finished silhouette.
    OutlineFigure(p);
    return p;
}

}  // namespace

// Makes the breathing phases from the standing picture by lowering its upper part: phase 0 by
// nothing, phase 2 by two rows, the others by one.
Picture565 DemoIdleFigure(uint32_t direction, uint32_t phase, DemoFigureKind kind)
{
    Picture565 p = DemoFigure(direction, -1, kind);
    const uint32_t drop = phase % kDemoIdlePhases == 2 ? 2 : phase % kDemoIdlePhases == 0 ? 0 : 1;
    // The rows above the legs move down over the legs' top; the top rows empty.
    constexpr uint32_t waist = 31;
    // Runs from the lowest row up, so that each source row is read before it is overwritten.
    for (uint32_t y = waist; y-- > drop;)
        for (uint32_t x = 0; x < p.width; ++x) {
            const uint16_t above = p.pixels[size_t(y - drop) * p.width + x];
            // Empty pixels are copied too, which erases the old silhouette, except in the last
            // rows above the waist: there, with a drop of 2 in rows 29 and 30, an empty source
            // leaves the old pixel standing.
            if (above != kFrameKey || y < waist - drop) p.pixels[size_t(y) * p.width + x] = above;
        }
    // These rows were read as sources but had nothing above them to move in, so they are cleared.
    for (uint32_t y = 0; y < drop; ++y)
        for (uint32_t x = 0; x < p.width; ++x) p.pixels[size_t(y) * p.width + x] = kFrameKey;
    return p;
}

Picture565 DemoTitbitPicture(DemoTitbitFrame frame)
{
    // Width, height and colour of each, drawn as a filled ellipse; a shadow is its picture's
    // ellipse flattened onto the ground.
    struct Shape {
        uint16_t width, height, colour;
    };
    constexpr uint16_t glass = 0xA6DF, blood = 0x9800, green = 0x3263, flash = 0xFEA0, brass = 0xD5A6;
    static constexpr Shape shapes[] = {{6, 4, glass},         {6, 2, kShadowMarker}, {4, 6, glass},
                                       {4, 2, kShadowMarker}, {3, 3, blood},         {7, 4, blood},
                                       {12, 5, blood},        {6, 8, green},         {14, 14, flash},
                                       {2, 4, brass},         {3, 2, kShadowMarker}};
    // The table follows the enum's order, so a new frame needs its shape at the same position. The
    // modulo wraps values past the end.
    const Shape& shape = shapes[static_cast<uint32_t>(frame) % std::size(shapes)];
    Picture565 p;
    p.width = shape.width;
    p.height = shape.height;
    p.pixels.assign(size_t{p.width} * p.height, kFrameKey);
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) {
            // Pixel centres are scaled to -1 to 1. The limit of 1.2 instead of 1 fills out tiny
            // pictures: a 3 x 3 one is filled completely (corner sum 0.89), while a 4 x 6 one
            // loses its corners (1.26).
            const double ex = (x + 0.5) / p.width * 2 - 1, ey = (y + 0.5) / p.height * 2 - 1;
            if (ex * ex + ey * ey <= 1.2) p.pixels[size_t(y) * p.width + x] = shape.colour;
        }
    return p;
}

Picture565 DemoObjectPicture(DemoObjectFrame frame)
{
    // A bar of the object's colour with a dark rim, as large as the object shows on the ground.
    struct Shape {
        uint16_t width, height, colour;
    };
    static constexpr Shape shapes[] = {{14, 6, 0x8410}, {10, 8, 0xD5A6},  {12, 4, 0xC618},
                                       {8, 10, 0x3263}, {10, 10, 0xFFE0}, {8, 4, 0x4208}};
    // Indexed by the enum's order, as in DemoTitbitPicture.
    const Shape& shape = shapes[static_cast<uint32_t>(frame) % std::size(shapes)];
    Picture565 p;
    p.width = shape.width;
    p.height = shape.height;
    p.pixels.assign(size_t{p.width} * p.height, shape.colour);
    // The rim lies inside the given size, so a 12 x 4 object keeps 10 x 2 pixels of its colour.
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x)
            if (x == 0 || y == 0 || x + 1 == p.width || y + 1 == p.height)
                p.pixels[size_t(y) * p.width + x] = 0x2104;
    return p;
}

Picture565 DemoEffectPicture(DemoEffectFrame frame)
{
    Picture565 p;
    // A single key pixel: the glow begins with a frame that shows nothing.
    if (frame == DemoEffectFrame::GlowStart) {
        p.width = p.height = 1;
        p.pixels = {kFrameKey};
        return p;
    }
    if (frame == DemoEffectFrame::Cart) {
        // A wooden box on four dark wheels, seen from above, 40 x 24.
        constexpr uint16_t wood = 0x9A45, plank = 0x7143, wheel = 0x2104;
        p.width = 40;
        p.height = 24;
        p.pixels.assign(size_t{p.width} * p.height, kFrameKey);
        for (uint32_t y = 0; y < p.height; ++y)
            for (uint32_t x = 0; x < p.width; ++x) {
                // The box is tested first, so the wheels show only where they stick out, in rows 0
                // to 2 and 21 to 23.
                const bool inWheel = (x < 10 || x >= 30) && (y < 4 || y >= 20);
                const bool inBox = x >= 2 && x < 38 && y >= 3 && y < 21;
                if (inBox)
                    p.pixels[size_t(y) * p.width + x] = (x % 6 == 0) ? plank : wood;
                else if (inWheel && x >= 3 && x < 37)
                    p.pixels[size_t(y) * p.width + x] = wheel;
            }
        return p;
    }
    // Patches: a door leaf of 8 x 32 drawn from its hinge at the top to the length it shows,
    // a hatch of 24 x 24 light when closed and dark when open.
    struct Leaf {
        DemoEffectFrame frame;
        uint16_t width, height, shown, colour;
    };
    static constexpr Leaf leaves[] = {{DemoEffectFrame::DoorClosed, 8, 32, 32, 0x6180},
                                      {DemoEffectFrame::DoorHalf, 8, 32, 16, 0x6180},
                                      {DemoEffectFrame::DoorOpen, 8, 32, 4, 0x6180},
                                      {DemoEffectFrame::HatchClosed, 24, 24, 24, 0xAD55},
                                      {DemoEffectFrame::HatchOpen, 24, 24, 24, 0x2945}};
    for (const Leaf& leaf : leaves) {
        if (leaf.frame != frame) continue;
        p.width = leaf.width;
        p.height = leaf.height;
        p.pixels.assign(size_t{p.width} * p.height, kFrameKey);
        // The rows past the shown length stay key-coloured, so all door frames keep the 8 x 32
        // size: half open paints rows 0 to 15.
        for (uint32_t y = 0; y < leaf.shown; ++y)
            for (uint32_t x = 0; x < p.width; ++x) p.pixels[size_t(y) * p.width + x] = leaf.colour;
        return p;
    }
    // A ring of the glow: 24 x 24, its radius growing with the frame, bright inside.
    const uint32_t step = static_cast<uint32_t>(frame) - static_cast<uint32_t>(DemoEffectFrame::Glow1);
    const double radius = 5.0 + 2.5 * step;
    constexpr uint16_t core = 0xFFE0, rim = 0xFB00;
    p.width = p.height = 24;
    p.pixels.assign(size_t{p.width} * p.height, kFrameKey);
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) {
            const double dx = x + 0.5 - 12.0, dy = y + 0.5 - 12.0;
            const double d = dx * dx + dy * dy;
            if (d <= radius * radius) p.pixels[size_t(y) * p.width + x] = d <= 9.0 ? core : rim;
        }
    return p;
}

// A frame's number is its position in this sequence, so inserting or reordering a block renumbers
// the frames behind it. Frames stored as spans carry kNoGroup, while the coded copies of the
// standing figure carry group 0.
SpriteBank DemoSpriteBank()
{
    SpriteBank bank;
    for (uint32_t d = 0; d < kDemoDirections; ++d) {
        const Picture565 p = DemoFigure(d, -1);
        bank.frames.push_back(BankFrame{p.width, p.height, PackStream(p), kNoGroup, {}, {}});
    }
    for (uint32_t d = 0; d < kDemoDirections; ++d)
        for (uint32_t s = 0; s < kDemoWalkSteps; ++s) {
            const Picture565 p = DemoFigure(d, int32_t(s));
            bank.frames.push_back(BankFrame{p.width, p.height, PackStream(p), kNoGroup, {}, {}});
        }
    // One table serves all directions and grows with each picture, so it joins the bank after the
    // last of them is coded.
    std::vector<uint16_t> table;
    for (uint32_t d = 0; d < kDemoDirections; ++d) {
        const Picture565 p = DemoFigure(d, -1);
        bank.frames.push_back(BankFrame{p.width, p.height, CodePicture(p, table), 0, {}, {}});
    }
    bank.groups.push_back(table);
    for (uint32_t d = 0; d < kDemoDirections; ++d)
        for (uint32_t phase = 1; phase < kDemoIdlePhases; ++phase) {
            const Picture565 p = DemoIdleFigure(d, phase);
            bank.frames.push_back(BankFrame{p.width, p.height, PackStream(p), kNoGroup, {}, {}});
        }
    for (uint32_t f = 0; f < static_cast<uint32_t>(DemoTitbitFrame::Count); ++f) {
        const Picture565 p = DemoTitbitPicture(static_cast<DemoTitbitFrame>(f));
        bank.frames.push_back(BankFrame{p.width, p.height, PackStream(p), kNoGroup, {}, {}});
    }
    for (uint32_t f = 0; f < static_cast<uint32_t>(DemoEffectFrame::Count); ++f) {
        const Picture565 p = DemoEffectPicture(static_cast<DemoEffectFrame>(f));
        bank.frames.push_back(BankFrame{p.width, p.height, PackStream(p), kNoGroup, {}, {}});
    }
    for (uint32_t f = 0; f < static_cast<uint32_t>(DemoObjectFrame::Count); ++f) {
        const Picture565 p = DemoObjectPicture(static_cast<DemoObjectFrame>(f));
        bank.frames.push_back(BankFrame{p.width, p.height, PackStream(p), kNoGroup, {}, {}});
    }
    // The other kinds of figure: standing, walking and breathing, as DemoStandingFrame,
    // DemoWalkingFrame and DemoIdleFrame number them.
    const auto add = [&bank](const Picture565& p) {
        bank.frames.push_back(BankFrame{p.width, p.height, PackStream(p), kNoGroup, {}, {}});
    };
    // Starts at 1 because the first kind's frames are already in the bank from the blocks above.
    for (uint32_t k = 1; k < static_cast<uint32_t>(DemoFigureKind::Count); ++k) {
        const auto kind = static_cast<DemoFigureKind>(k);
        for (uint32_t d = 0; d < kDemoDirections; ++d) add(DemoFigure(d, -1, kind));
        for (uint32_t d = 0; d < kDemoDirections; ++d)
            for (uint32_t s = 0; s < kDemoWalkSteps; ++s) add(DemoFigure(d, int32_t(s), kind));
        for (uint32_t d = 0; d < kDemoDirections; ++d)
            for (uint32_t phase = 1; phase < kDemoIdlePhases; ++phase) add(DemoIdleFigure(d, phase, kind));
    }
    // Every kind crouching, as DemoCrouchedFrame numbers them.
    for (uint32_t k = 0; k < static_cast<uint32_t>(DemoFigureKind::Count); ++k) {
        const auto kind = static_cast<DemoFigureKind>(k);
        // Crouched figures have a standing and a walking set, but no breathing phases.
        for (uint32_t d = 0; d < kDemoDirections; ++d) add(DemoCrouchedFigure(d, -1, kind));
        for (uint32_t d = 0; d < kDemoDirections; ++d)
            for (uint32_t s = 0; s < kDemoWalkSteps; ++s) add(DemoCrouchedFigure(d, int32_t(s), kind));
    }
    return bank;
}

bool WriteDemoSpriteBank(const std::filesystem::path& root, std::string& error)
{
    const SpriteBank bank = DemoSpriteBank();
    // The palette is the bank's first group, which DemoSpriteBank fills, so that the codes and the
    // palette file match.
    return WriteSpriteBank(root, bank, error) &&
           WriteFileBytes(root / kDemoPalette, PaletteFile(bank.groups[0]), error);
}

std::vector<std::string> SpriteBankCaseNames()
{
    // Each name must have its branch in SpriteBankCase, which returns false for a name it does not
    // know.
    return {"zero-group", "duplicate-group", "green-and-shadow", "rows", "odd-offset"};
}

bool SpriteBankCase(const std::string& name, SpriteBank& bank)
{
    // Cleared first, so an unknown name leaves an empty bank rather than the caller's old
    // contents.
    bank = SpriteBank{};
    // A 4 x 2 coded frame over group g: codes 0 and 1.
    auto coded = [](uint16_t group) { return BankFrame{4, 2, {0, 1}, group, {}, {}}; };
    // Eight values make two entries, just enough for codes 0 and 1.
    const std::vector<uint16_t> table = {0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777, 0x8888};
    if (name == "zero-group") {
        // Group 0 has no entries, and frame 0 names it while holding span data; frame 1 takes its
        // codes from group 1.
        bank.groups = {{}, table};
        bank.frames = {BankFrame{1, 1, {0, 0, 0xF800}, 0, {}, {}}, coded(1)};
    } else if (name == "duplicate-group") {
        bank.groups = {table, table};
        bank.frames = {coded(0), coded(1)};
    } else if (name == "green-and-shadow") {
        bank.groups = {{0x07E0, kShadowMarker, 0x07C0, 0xFFFF, 0x07E0, 0x1234, kShadowMarker, 0x0000}};
        bank.frames = {coded(0)};
    } else if (name == "rows") {
        // Row 0 empty, row 1 opaque from column 0, row 2 a run in the middle.
        bank.frames = {
            BankFrame{4, 3, {0xFFFF, 0xFFFF, 0, 1, 0xF800, kShadowMarker, 2, 2, 0x001E}, kNoGroup, {}, {}}};
    } else if (name == "odd-offset") {
        // Frame 0 fills bytes 0 to 7. Frame 1 is given offset 9, so its data starts at byte 8,
        // right behind, while the index says 9.
        bank.frames = {BankFrame{2, 1, {0, 1, 0xAAAA, 0xBBBB}, kNoGroup, {}, {}},
                       BankFrame{1, 1, {0, 0, 0xCCCC}, kNoGroup, 9, {}}};
    } else {
        return false;
    }
    return true;
}

}  // namespace fixtures
