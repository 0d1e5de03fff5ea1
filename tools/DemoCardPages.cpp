#include "tools/DemoCardPages.h"

#include "game/menus/KTMenuCharacterCards.h"
#include "tools/DemoInterface.h"
#include "tools/FileWriting.h"
#include "tools/InterfaceLayoutFiles.h"
#include "tools/PictureDrawing.h"
#include "tools/PictureFiles.h"

namespace demo {

namespace {

using fixtures::FillEllipse;
using fixtures::FillGradient;
using fixtures::FillRect;
using fixtures::Rgb565;

constexpr int W = 800, H = 600;
// Where the team slots stand: two columns of two left of the cards.
constexpr int kSlotLeft = 40, kSlotTop = 70, kSlotColumn = 110, kSlotRow = 150;

// The side's room: a wall of its colours, the board the cards are pinned to (the card area,
// with the strip's groove beside it), the table the team gathers at (the four slots' places on
// the left), and the side's sign above the table.
struct Room {
    uint16_t wallTop, wallBottom, board, boardEdge, table, tableEdge, sign;
    const char16_t* title;
    bool police;
};

fixtures::Picture565 Background(const Room& room)
{
    auto p = fixtures::SolidPicture(W, H, 0);
    FillGradient(p, 0, 0, W, H, room.wallTop, room.wallBottom);
    // Wainscot or tiles along the lower wall.
    for (int x = 0; x < W; x += room.police ? 40 : 24)
        FillRect(p, x, 470, x + 1, H, room.police ? Rgb565(70, 78, 88) : Rgb565(40, 24, 14));
    // The board behind the cards, with a groove for the strip on its right.
    const QFGeoBoundingBox2D area = KTMenuCharacterCards::kCardArea;
    const int x0 = int(area.min.x) - 6, y0 = int(area.min.y) + 2, x1 = int(area.max.x) + 24,
              y1 = int(area.max.y) + 6;
    FillRect(p, x0, y0, x1, y1, room.boardEdge);
    FillRect(p, x0 + 4, y0 + 4, x1 - 4, y1 - 4, room.board);
    FillRect(p, int(area.max.x) + 2, y0 + 8, int(area.max.x) + 18, y1 - 8, room.boardEdge);
    // Pins and their shadows where cards would hang.
    for (int i = 0; i < 5; ++i) {
        const float y = float(y0 + 20 + i * 110);
        FillEllipse(p, float(x0 + 20) + 1, y + 1, 4, 4, Rgb565(10, 10, 10));
        FillEllipse(p, float(x0 + 20), y, 4, 4, Rgb565(200, 40, 40));
    }
    // The table under the slots, and a lamp's glow over it.
    const int tx0 = kSlotLeft - 20, ty0 = kSlotTop - 20, tx1 = kSlotLeft + 2 * kSlotColumn + 10,
              ty1 = kSlotTop + 2 * kSlotRow + 20;
    FillRect(p, tx0, ty0, tx1, ty1, room.tableEdge);
    FillGradient(p, tx0 + 5, ty0 + 5, tx1 - 5, ty1 - 5, room.table, Rgb565(10, 10, 10));
    FillEllipse(p, float(tx0 + tx1) / 2, float(ty0) - 6, 60, 8, Rgb565(250, 230, 160));
    // The side's sign.
    FillRect(p, 20, 400, 250, 450, room.sign);
    FillRect(p, 24, 404, 246, 446, Rgb565(20, 20, 20));
    fixtures::TextStyle style;
    style.height = 22;
    style.bold = true;
    style.centred = true;
    style.face = room.police ? "DejaVu Sans" : "DejaVu Serif";
    fixtures::DrawText(p, 135, 413, room.title, room.sign, style);
    return p;
}

fixtures::LayoutNode Slot(int index)
{
    using fixtures::LayoutControl;
    const int x = kSlotLeft + (index % 2) * kSlotColumn, y = kSlotTop + (index / 2) * kSlotRow;
    fixtures::LayoutNode life = LayoutControl("Life", "+0", "+62", "", std::to_string(kDemoLifeGauge));
    life.attributes.emplace_back("frameres", std::to_string(kDemoLifeFrame));
    fixtures::LayoutNode name{
        "Name", {{"xmin", "+0"}, {"ymin", "+74"}, {"xmax", "+60"}, {"ymax", "+88"}}, {}};
    fixtures::LayoutNode slot =
        LayoutControl("Character", std::to_string(x), std::to_string(y), "Slot" + std::to_string(index + 1),
                      std::to_string(kDemoSlotFrame));
    slot.children = {life, name, LayoutControl("Stars", "+50", "+2", "", std::to_string(kDemoStars))};
    return slot;
}

}  // namespace

void AddCardPagePictures(fixtures::ResFileBuilder& interface)
{
    const Room family{Rgb565(70, 38, 24),   Rgb565(30, 16, 10), Rgb565(120, 90, 60),
                      Rgb565(60, 40, 22),   Rgb565(30, 80, 40), Rgb565(90, 60, 30),
                      Rgb565(220, 180, 90), u"The Family",      false};
    const Room precinct{Rgb565(96, 108, 120),  Rgb565(50, 58, 68), Rgb565(180, 160, 120),
                        Rgb565(80, 84, 90),    Rgb565(70, 70, 76), Rgb565(40, 44, 50),
                        Rgb565(120, 170, 230), u"Squad Room",      true};
    interface.Picture(196, 0, fixtures::PictureRecord(Background(family), 2))
        .Picture(197, 0, fixtures::PictureRecord(Background(precinct), 2));
}

void AddCardPageTexts(std::vector<std::u16string>& menu)
{
    fixtures::PlaceText(menu, size_t(KTMenuCharacterCards::kRequirementText), u"Needs a reputation of %d");
}

bool WriteDemoCardPages(const std::filesystem::path& root, std::string& error)
{
    std::vector<fixtures::LayoutNode> slots;
    for (int i = 0; i < 4; ++i) slots.push_back(Slot(i));
    const std::string layout = fixtures::InterfaceLayout(
        kDemoInterfaceResources, {fixtures::LayoutFrame("0", "0", "280", "565", slots)});
    return fixtures::WriteFileBytes(root / "Data/Configuration/interface_configuration_menu.xml", layout,
                                    error);
}

}  // namespace demo
