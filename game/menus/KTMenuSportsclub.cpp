/*
 * Runs the page that hands the campaign's training points to the roster's cards. Build loads
 * campaign value i into pool i and registers that pool's template object under row i of a table
 * shared by the cards. Until Apply, a point only moves between a pool's level and a card's pending
 * levels, through GiveFromPool, Distribute or, on its way back, HandleEvent. Reset can therefore
 * start over from the campaign's values, which stay untouched until ApplyTraining writes them. The
 * destructor has to clear the shared table and card mode, because both outlive the page.
 */
#include "game/menus/KTMenuSportsclub.h"

#include <algorithm>
#include <vector>

#include "QFLibNG/QFErrorReporter.h"
#include "game/app/KTCodes.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTObjectProfile.h"
#include "game/elements/KTElementObject.h"
#include "game/menus/KTMenuCardPageCalls.h"
#include "game/menus/KTMenuList.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTMenuUserInterface.h"
#include "game/ui/KTUIRendererPictures.h"
#include "game/ui/KTWidgetUpgradePanel.h"

namespace {

constexpr const char* kSource = "KTmenusportsclub";

float Height(const QFControl& control) { return control.Box().max.y - control.Box().min.y; }
float Width(const QFControl& control) { return control.Box().max.x - control.Box().min.x; }

// A state's surface, 0 for none.
int32_t Surface(int32_t resource, int32_t state) { return ktui::StatePicture(resource, state); }

int32_t CardDragPicture() { return Surface(KTMenuSportsclub::kCardDragPicture, 0); }

// The card's filled slots over its five rows.
int32_t TotalFilled(const KTUIRendererAttributes& card)
{
    int32_t total = 0;
    for (int32_t row = 0; row < KTUIRendererAttributes::kRows; ++row) total += card.CountFilledSlots(row);
    return total;
}

}  // namespace

KTMenuPair KTMenuSportsclub::Run(QFUserInterface* owner)
{
    KTMenuUserInterface root(nullptr, KTUserInterface::BindingFile);
    return ktcardpages::RunPage<KTMenuSportsclub>(owner, root);
}

KTMenuSportsclub::KTMenuSportsclub(KTMenuManager* manager)
    : KTMenuCharacterCards(manager, kCardArea, kCardsTraining, true)
{
}

KTMenuSportsclub::~KTMenuSportsclub()
{
    // The pools' objects go with the pools: no card may find them in the table afterwards.
    for (int32_t row = 0; row < kPools; ++row) KTWidgetUpgradePanel::SetUpgradeObject(row, nullptr);
    // The mode is shared by the cards, not kept by this page, so it is put back for whichever page
    // comes next.
    KTWidgetUpgradePanel::SetCardMode(kCardsTeam);
    for (KTMenuTextButton& button : m_buttons) RemoveChild(&button);
    for (KTWidgetLevel& pool : m_pools) RemoveChild(&pool);
    RemoveChild(&m_concentrate);
    RemoveChild(&m_spread);
    RemoveChild(&m_caption);
}

int32_t KTMenuSportsclub::GetCardPicture(KTWidgetUpgradePanel&) { return CardDragPicture(); }

bool KTMenuSportsclub::Build()
{
    KTCampaign* campaign = KTCampaign::GetInstance();
    // The flag is 1 only when there is a campaign and it has won no sports club yet; without a
    // campaign it is 0.
    const uint8_t portraitFlag = campaign && campaign->CountWonSportsClubs() == 0 ? 1 : 0;
    if (!BuildCards(u"Sportsclub", kPageBox, 0, kSlotsClosed, portraitFlag)) return false;
    KTMenuManager* manager = GetManager();
    KTFocusManager& focus = GetFocusManager();
    std::vector<QFControl*> row;
    for (int32_t i = 0; i < kButtons; ++i) {
        KTMenuTextButton& button = m_buttons[size_t(i)];
        button.SetText(manager, GetMenuText(kButtonTexts[i]), kButtonPicture);
        AddChild(&button);
        row.push_back(&button);
        focus.AddItem(&button, 1);
    }
    m_buttons[Back].MoveTo(QFGeoPoint2D(0, kPageBox.max.y - Height(m_buttons[Back])));
    LayoutRowCentred(row, 0);

    const int32_t picture = CardDragPicture();
    if (campaign)
        for (KTStateHuman* member : campaign->GetRoster()) AddCard(member, picture, true);

    QFFont* font = GetFont(kFont);
    m_caption.CreateWithResource(GetMenuText(kCaptionText), kCaptionBox, 0, -1);
    m_caption.GetRenderer().SetFont(font);
    AddChild(&m_caption);

    std::vector<QFControl*> column;
    // Holds references, so one loop sets up both member buttons. They enter the column before the
    // pools, concentrate first.
    const struct {
        KTMenuTextButton& button;
        int32_t text, tip;
    } distribution[] = {{m_concentrate, kConcentrateText, kConcentrateTip},
                        {m_spread, kSpreadText, kSpreadTip}};
    for (const auto& d : distribution) {
        d.button.SetText(manager, GetMenuText(d.text), kDistributionPicture);
        d.button.SetTooltip(true);
        d.button.SetTooltipText(GetMenuText(d.tip));
        AddChild(&d.button);
        column.push_back(&d.button);
    }

    for (int32_t i = 0; i < kPools; ++i) {
        KTWidgetLevel& pool = m_pools[size_t(i)];
        // A missing profile is reported, but the pool is still created and shown, which keeps
        // pool, row and campaign value on the same index. HandleEvent checks for the missing
        // profile.
        const KTObjectProfile* profile =
            campaign ? campaign->GetProfiles().FindObjectProfile(TagFromString(kPoolIds[i])) : nullptr;
        if (!profile)
            ReportError(false, kSource, __LINE__,
                        "The training \"%s\" has no object profile: its points cannot be handed out",
                        kPoolIds[i]);
        const QFGeoVector2D size = ktui::PictureSize(Surface(kPoolPictures[i], 0));
        pool.Create(u"", QFGeoBoundingBox2D(0, 0, size.x, size.y), 0, kPoolPictures[i], profile, nullptr,
                    picture);
        // Clamped while still signed: -1 cast straight to unsigned would become 4294967295 points,
        // whereas here it becomes 0.
        pool.SetLevel(uint32_t(std::max(campaign ? campaign->GetValue(size_t(i)) : 0, 0)));
        pool.GetRenderer().SetFonts(font, font);
        AddChild(&pool);
        column.push_back(&pool);
        KTWidgetUpgradePanel::SetUpgradeObject(i, pool.Template());
        pool.SetTooltip(true);
        pool.SetTooltipText(GetMenuText(kFirstPoolTip + i));
    }
    // Placed at the right edge before the column is laid out, since it is the column's first
    // control: a button 60 wide goes to x = 800 - 60 = 740.
    m_concentrate.MoveTo(QFGeoPoint2D(kPageBox.max.x - Width(m_concentrate), 0));
    LayoutColumnFromFirst(column, 0);
    return true;
}

// Sets the pools outright instead of adding the cancelled points back. That comes out right
// because the campaign's values still hold the full amounts: a pool loaded with 5 and showing 3
// after two gifts returns to 5.
void KTMenuSportsclub::Reset()
{
    for (const auto& card : Cards()) {
        card->GetRenderer().CancelPending();
        card->Invalidate();
    }
    const KTCampaign* campaign = KTCampaign::GetInstance();
    for (int32_t i = 0; i < kPools; ++i)
        m_pools[size_t(i)].SetLevel(uint32_t(std::max(campaign ? campaign->GetValue(size_t(i)) : 0, 0)));
}

// Hands out one point per pass, choosing the card anew each time. The cards with the row open are
// narrowed to the best count in that row, then the total over all rows decides, then the card
// order. With row counts 1, 1 and 3 and totals 6, 4 and 9, Spread keeps the first two and picks
// the second for its 4, while Concentrate picks the third for its 3.
void KTMenuSportsclub::Distribute(Order order)
{
    Reset();
    const bool ascending = order == Order::Spread;
    // Whether a comes before b in the chosen order (ties keep the cards' order).
    const auto before = [ascending](int32_t a, int32_t b) { return ascending ? a < b : a > b; };
    struct Keyed {
        KTWidgetUpgradePanel* card;
        int32_t key;
    };
    for (int32_t row = 0; row < kPools; ++row) {
        KTWidgetLevel& pool = m_pools[size_t(row)];
        while (pool.Level() != 0) {
            std::vector<Keyed> open;
            for (const auto& card : Cards())
                if (card->GetRenderer().IsRowOpen(row))
                    open.push_back({card.get(), card->GetRenderer().CountFilledSlots(row)});
            std::stable_sort(open.begin(), open.end(),
                             [&](const Keyed& a, const Keyed& b) { return before(a.key, b.key); });
            // The way out when points remain but no card can take them: without it the loop would
            // never end. The rest stays in the pool, and ApplyTraining writes it back to the
            // campaign.
            if (open.empty()) break;
            const int32_t first = open.front().key;
            open.erase(
                std::remove_if(open.begin(), open.end(), [first](const Keyed& k) { return k.key != first; }),
                open.end());
            // The key now changes its meaning from the row's count, equal for all cards left, to
            // the card's total.
            for (Keyed& k : open) k.key = TotalFilled(k.card->GetRenderer());
            std::stable_sort(open.begin(), open.end(),
                             [&](const Keyed& a, const Keyed& b) { return before(a.key, b.key); });
            open.front().card->GetRenderer().AddPendingLevel(row);
            open.front().card->Invalidate();
            // Paired with the pending level added above, so that points are neither made nor lost;
            // it also brings the loop nearer its end.
            pool.Decrease();
        }
    }
    Invalidate();
}

// Writes both halves of the split together: of 5 points with 2 pending, the campaign keeps 3 and
// the cards apply 2. Leaving out either half would duplicate or lose points. Without a campaign
// only the cards are applied.
void KTMenuSportsclub::ApplyTraining()
{
    if (KTCampaign* campaign = KTCampaign::GetInstance())
        for (int32_t i = 0; i < kPools; ++i)
            campaign->SetValue(size_t(i), int32_t(m_pools[size_t(i)].Level()));
    for (const auto& card : Cards()) card->GetRenderer().ApplyLevels();
}

void KTMenuSportsclub::GiveFromPool(int32_t pool)
{
    const int32_t selected = Selected();
    if (selected < 0 || selected >= int32_t(Cards().size())) return;
    KTWidgetUpgradePanel& card = *Cards()[size_t(selected)];
    // The order matters: Decrease takes the point as it tests for an empty pool, so it may run
    // only once the row is known to be open. The other way round, a closed row would cost a point.
    if (!card.GetRenderer().IsRowOpen(pool) || !m_pools[size_t(pool)].Decrease()) return;
    card.GetRenderer().AddPendingLevel(pool);
    card.Invalidate();
}

// Closing for a new resolution does not go through ApplyTraining, so pending points are not
// carried over and a page built afterwards starts from the campaign's values.
void KTMenuSportsclub::RunOptions()
{
    if (ktcardpages::OptionsChangedResolution(GetManager()->GetUIRoot())) {
        m_restart = true;
        Close();
    }
    GetManager()->Redraw();
}

void KTMenuSportsclub::OnMessage(const QFUIMessage& message)
{
    if (message.code == QFUIMessageCode::Activated) {
        for (int32_t i = 0; i < kButtons; ++i) {
            if (message.source != static_cast<QFControl*>(&m_buttons[size_t(i)])) continue;
            QFUserInterface* owner = GetManager()->GetUIRoot();
            switch (i) {
                case Back:
                    Close();
                    break;
                case Options:
                    RunOptions();
                    break;
                case Load:
                    m_listAnswer = KTMenuCardPageCalls::Current().RunList(owner, KTMenuList::Load);
                    if (m_listAnswer.code == KTMenuList::LoadSlot)
                        Close();
                    else
                        GetManager()->Redraw();
                    break;
                case Save:
                    // Pending points are left on the cards here, not written to the campaign
                    // first; the page stays open and the player can go on handing them out.
                    m_listAnswer = ktcardpages::RunSaveList(owner);
                    GetManager()->Redraw();
                    break;
                default:
                    // The one button that writes the training; Back closes without it, and the
                    // pending levels are dropped with the page.
                    ApplyTraining();
                    Close();
                    break;
            }
            return;
        }
        if (message.source == static_cast<QFControl*>(&m_concentrate)) {
            Distribute(Order::Concentrate);
            return;
        }
        if (message.source == static_cast<QFControl*>(&m_spread)) {
            Distribute(Order::Spread);
            return;
        }
        for (int32_t i = 0; i < kPools; ++i) {
            if (message.source != static_cast<QFControl*>(&m_pools[size_t(i)])) continue;
            GiveFromPool(i);
            return;
        }
    }
    KTMenuCharacterCards::OnMessage(message);
}

// Completes the way back of a point: the message names a skill, and the first pool whose object
// profile has that subtype gains one. Pools are matched by subtype and not by index, so the
// message's value must not be taken for a row number.
bool KTMenuSportsclub::HandleEvent(KTMessage& message)
{
    if (auto* command = dynamic_cast<KTMessageCode*>(&message);
        command && message.category == MessageCategory::GameCommand &&
        command->code == GameCommand::WidgetValue)
        for (KTWidgetLevel& pool : m_pools) {
            const KTElementObject* object = pool.Template();
            // A pool without a template or profile is passed over, so a point of that skill raises
            // no pool.
            if (object && object->profile && int32_t(object->profile->subtype) == message.value) {
                pool.Increase();
                pool.Invalidate();
                break;
            }
        }
    return KTMenuCharacterCards::HandleEvent(message);
}
