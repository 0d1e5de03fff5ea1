/*
 * Builds a character's portrait from an XML element and keeps its life gauge, stars, car button,
 * name line and inventory strip in step with the bound character. The character is held by id and
 * looked up through Pc() for each use, so code here has to cope with none being found. Update
 * draws the parts, while HandlePointer offers an event to the parts first and turns what they
 * leave into selecting, deselecting or centring. While invisible, the control acts as an empty
 * slot that can be clicked. With slotMode set it is also a drag source and a drop target, and
 * reports both through element events.
 */
#include "game/ui/KTWidgetPortrait.h"

#include <algorithm>

#include <xercesc/util/XMLString.hpp>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFPictureSurfaceCache.h"
#include "QFLibNG/QFTextLayout.h"
#include "QFLibNG/QFUIPointer.h"
#include "game/app/KTInterfaceServices.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessageElementEvent.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTToolbox.h"
#include "game/app/XmlHelpers.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTCharacterProfile.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementObject.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/sound/KTSound.h"
#include "game/sprites/KTFontManager.h"
#include "game/ui/KTDragDropManager.h"
#include "game/ui/KTDragValue.h"
#include "game/ui/KTMenuDragItem.h"
#include "game/ui/KTUIRendererPictures.h"
#include "game/ui/KTUserInterface.h"
#include "game/ui/KTWidgetInventory.h"
#include "game/world/KTEngine.h"

namespace {

bool Named(const xercesc::DOMElement* element, const char* name)
{
    return xercesc::XMLString::equals(element->getTagName(), TranscodeToXml(name));
}

// The element's anchored (x, y) against the parent corner, relative to it.
QFGeoPoint2D PointOf(const xercesc::DOMElement* element, const QFGeoPoint2D& parent)
{
    int32_t values[2], marks[2];
    values[0] = XmlGetSignedIntAttribute(element, "x", marks[0]);
    values[1] = XmlGetSignedIntAttribute(element, "y", marks[1]);
    return KTUserInterface::MakeBox(values, marks, parent);
}

// A part at the point, sized by its picture, on draw target 0.
template <class Part>
std::unique_ptr<Part> MakePart(const char16_t* name, const QFGeoPoint2D& at, int32_t picture)
{
    auto part = std::make_unique<Part>();
    QFGeoBoundingBox2D box;
    box.min = box.max = at;
    box.valid = true;
    part->CreateWithResource(name, box, 0, picture);
    part->SetDrawTarget(0);
    return part;
}

void Post(KTMessage& message)
{
    if (KTMessenger* bus = KTMessenger::GetInstance()) bus->Dispatch(message);
}

bool Inside(const QFGeoBoundingBox2D& box, const QFGeoPoint2D& point) { return box.ContainsHalfOpen(point); }

void Move(QFControl* control, const QFGeoVector2D& offset)
{
    // Parts are optional children of the XML element, so a missing one is skipped.
    if (!control) return;
    QFGeoBoundingBox2D box = control->Box();
    box.Translate(offset);
    control->SetBox(box);
}

}  // namespace

KTWidgetPortrait::KTWidgetPortrait(const xercesc::DOMElement* element, const QFGeoPoint2D& frameOrigin)
{
    std::u16string name;
    XmlGetTextAttribute(name, element, "name");
    m_framePicture = XmlGetIntAttribute(element, "res");
    const QFGeoPoint2D at = PointOf(element, frameOrigin);
    QFGeoPoint2D size;
    if (QFResourceManager* resources = QFResourceManager::GetInstance())
        if (m_framePicture > 0) resources->GetResourceSize(static_cast<uint32_t>(m_framePicture), size);
    Create(name, QFGeoBoundingBox2D(at.x, at.y, at.x + size.x, at.y + size.y), 0);
    KTDragDropManager::GetInstance()->AddDropTarget(this);

    // The parts lie on the screen: the frame's corner and the portrait's point are added back.
    const QFGeoVector2D shift(frameOrigin.x + at.x, frameOrigin.y + at.y);
    // With the frame's corner at (10, 400) and the portrait's point at (20, 5), the shift is (30,
    // 405), and a part whose own point comes out as (3, 4) lies at (33, 409).
    for (const xercesc::DOMElement* child = element->getFirstElementChild(); child;
         child = child->getNextElementSibling()) {
        if (Named(child, "Life")) {
            m_life = MakePart<KTWidgetLifeGauge>(u"Life Points", PointOf(child, at) + shift,
                                                 XmlGetIntAttribute(child, "frameres"));
            m_life->GetRenderer().SetGaugePicture(XmlGetIntAttribute(child, "res"));
        } else if (Named(child, "Name")) {
            int32_t values[4], marks[4];
            const char* names[4] = {"xmin", "ymin", "xmax", "ymax"};
            for (int i = 0; i < 4; ++i) values[i] = XmlGetSignedIntAttribute(child, names[i], marks[i]);
            m_nameBox = KTUserInterface::MakeBoxFromBounds(values, marks, at);
            m_nameBox.Translate(shift);
        } else if (Named(child, "Stars")) {
            m_stars = MakePart<KTWidgetStars>(u"Stars", PointOf(child, at) + shift,
                                              XmlGetIntAttribute(child, "res"));
        } else if (Named(child, "Car")) {
            m_car = MakePart<KTWidgetButtonBase>(u"CarStart", PointOf(child, at) + shift,
                                                 XmlGetIntAttribute(child, "res"));
        } else if (Named(child, "Inventory")) {
            const QFGeoPoint2D c = PointOf(child, at);
            m_inventory = std::make_unique<KTWidgetInventory>();
            m_inventory->Create(u"Inventory", QFGeoBoundingBox2D(c.x, c.y, c.x, c.y), 0,
                                XmlGetIntAttribute(child, "res"), float(XmlGetIntAttribute(child, "xspace")),
                                float(XmlGetIntAttribute(child, "yspace")));
            Move(m_inventory.get(), shift);
            m_inventory->SetPortrait(this);
        }
    }
    const KTCampaign* campaign = KTCampaign::GetInstance();
    // No campaign counts as side zero.
    const int32_t icon = campaign && campaign->GetSide() != 0 ? kRatingIconOtherSide : kRatingIconSideZero;
    m_ratingIcon =
        MakePart<KTMenuIconButtonBase>(u"RatingIcon", QFGeoPoint2D(kRatingIconX, kRatingIconY) + shift, icon);
    m_ratingIcon->SetVisible(true);
    // Comes after the loop because SetVisible also hides the strip, which has to exist by then.
    SetVisible(false);
    m_created = 1;
    m_nameFont = KTFontManager::Instance().GetFont(NameFont);
    m_textCache = std::make_unique<QFPictureSurfaceCache>(0);
    if (m_nameFont) m_nameFont->Attach(m_textCache.get(), 0);
}

KTWidgetPortrait::~KTWidgetPortrait()
{
    // The font was given this widget's text cache, which dies with the widget, so the tie is cut
    // before the members are destroyed.
    if (m_nameFont) m_nameFont->Detach();
    KTDragDropManager::GetInstance()->RemoveDropTarget(this);
}

// The division rounds down, and a living character must not show as empty: 1 of 200 points gives 0
// and is raised to 1, while 199 of 200 gives 99. The product is taken in 64 bits because life *
// 100 leaves 32 bits above 42,949,672 points. A maximum of 0 returns 0 before the division.
uint16_t KTWidgetPortrait::LifePercentage(uint32_t life, uint32_t maximum)
{
    if (maximum == 0) return 0;
    auto pct = static_cast<uint16_t>(uint64_t(life) * 100 / maximum);
    if (life > 0 && pct == 0) pct = 1;
    if (life < maximum && pct == 100) pct = 99;
    return pct;
}

// Splits the skill total into plain stars and those owed to the modifier: total 3 with modifier 1
// gives base 2, bonus 1, malus 0. When nothing positive is left, as with total 0 and modifier 0,
// the result is a single malus star, except for medicine, which keeps the malus from the modifier,
// here 0.
KTWidgetPortrait::StarCounts KTWidgetPortrait::CountStars(int32_t total, int32_t modifier, bool medicine)
{
    StarCounts c{0, modifier > 0 ? modifier : 0, modifier < 0 ? -modifier : 0};
    c.base = total - c.bonus - c.malus;
    if (c.base + c.bonus - c.malus <= 0) {
        c.base = 0;
        c.bonus = 0;
        if (!medicine) c.malus = 1;
    }
    return c;
}

// Null when unbound or when the id belongs to an element that is not a player character, so
// callers test the result each time.
KTElementActorPC* KTWidgetPortrait::Pc() const
{
    if (m_pc < 0) return nullptr;
    // Between missions the card pages' characters are theirs, outside any world.
    KTEngine* world = KTEngine::Current();
    if (!world) return KTMenuObjects::FindOwner(m_pc);
    return dynamic_cast<KTElementActorPC*>(world->FindById(m_pc));
}

void KTWidgetPortrait::Bind(const KTElementActorPC& pc, int32_t dragPicture)
{
    m_pc = pc.ElementId();
    const KTStateHuman* record = pc.CharacterRecord();
    const KTCharacterProfile* profile = record ? record->GetProfile() : nullptr;
    const uint32_t tag = profile ? profile->id : 0;
    m_background =
        MakePart<KTMenuIconButton>(u"Background", m_box.min, KTUserInterface::GetPortraitResource(tag));
    // From here the box has the size of the portrait picture instead of the frame, and the pointer
    // and drop tests use it.
    m_box = m_background->Box();
    if (m_inventory) {
        m_inventory->Bind(&pc);
        m_inventory->SetDrawTarget(0);
    }
    m_dragPicture = dragPicture;
    ResetState();
}

// The background object stays until the next Bind replaces it; only its resources go. The next
// Update finds no character and falls back to the empty frame.
void KTWidgetPortrait::Unbind()
{
    m_pc = -1;
    if (m_background) m_background->ReleaseResources();
    if (m_inventory) m_inventory->Bind(nullptr);
    ResetState();
}

// Value 0 marks the active look and 1 the inactive one. HandlePointer reads the background's value
// to decide whether a right click deselects, so the value is state and not just appearance.
void KTWidgetPortrait::Activate()
{
    ResetState();
    if (m_background) m_background->SetValue(0);
    if (m_life) m_life->SetValue(0);
    if (m_car) m_car->SetVisible(true);
}

void KTWidgetPortrait::Deactivate()
{
    ResetState();
    if (m_background) m_background->SetValue(1);
    if (m_life) m_life->SetValue(1);
    if (m_car) m_car->SetVisible(false);
}

void KTWidgetPortrait::UpdateLifeGauge(uint32_t life)
{
    const KTElementActorPC* pc = Pc();
    const KTStateHuman* record = pc ? pc->CharacterRecord() : nullptr;
    const KTCharacterProfile* profile = record ? record->GetProfile() : nullptr;
    const int32_t maximum = profile ? profile->maximumLife : 0;
    if (m_life)
        m_life->GetRenderer().SetPercentage(LifePercentage(life, maximum > 0 ? uint32_t(maximum) : 0));
}

void KTWidgetPortrait::SetSkillCounts(int32_t base, int32_t bonus, int32_t malus)
{
    if (m_stars && m_stars->GetRenderer().SetCounts(base, bonus, malus)) ResetState();
}

// Shows how well the character handles the object, modifier included. Without a character both
// numbers are 0, which CountStars turns into one malus star, or none for medicine.
void KTWidgetPortrait::UpdateSkillGauge(const KTObjectProfile* object)
{
    if (!m_stars) return;
    if (!object) {
        m_stars->SetVisible(false);
        SetSkillCounts(0, 0, 0);
        return;
    }
    const KTElementActorPC* pc = Pc();
    const int32_t total = pc ? pc->GetSkillValue(*object) : 0;
    const int32_t modifier = pc ? pc->GetSkillModifier(*object) : 0;
    m_stars->SetVisible(true);
    const StarCounts c = CountStars(total, modifier, object->skill == KTSkill::Medicine);
    SetSkillCounts(c.base, c.bonus, c.malus);
}

// Shows the plain skill level from the record, without modifiers. A missing record or an index
// outside the skills counts as level 0, and level 0 shows as one malus star. The range is checked
// before the cast to KTSkill.
void KTWidgetPortrait::UpdateGaugeByIndex(int32_t index)
{
    if (!m_stars) return;
    m_stars->SetVisible(true);
    const KTElementActorPC* pc = Pc();
    const KTStateHuman* record = pc ? pc->CharacterRecord() : nullptr;
    const int32_t v = record && index >= 0 && index < int32_t(kSkillCount)
                          ? int32_t(record->GetSkillLevel(static_cast<KTSkill>(index)))
                          : 0;
    SetSkillCounts(v, 0, v < 1 ? 1 : 0);
}

void KTWidgetPortrait::SetVisible(bool visible)
{
    QFControl::SetVisible(visible);
    if (m_inventory) m_inventory->SetVisible(visible);
}

void KTWidgetPortrait::SelectItem(int32_t object)
{
    if (m_inventory) m_inventory->SelectItem(object);
}

// The car flag comes before the strip's data, and this order is the savegame layout. A failure on
// the flag stops before the strip is touched; without a strip the flag is all there is.
bool KTWidgetPortrait::Serialize(QFFile& file)
{
    if (file.ReadWriteValue(m_carFlag) < 0)
        return ReportError(false, "KTWidgetPortrait", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    return !m_inventory || m_inventory->Serialize(file);
}

void KTWidgetPortrait::DrawText(const std::u16string& text)
{
    m_text = text;
    if (!m_nameFont || !m_nameBox.valid) return;
    QFTextLayout layout;
    layout.Wrap(*m_nameFont, text, m_nameBox, QFTextLayout::Centred, 0);
}

void KTWidgetPortrait::Update()
{
    KTElementActorPC* pc = IsBound() ? Pc() : nullptr;
    if (!pc) {
        // An empty slot draws its frame, in the hover picture when CollectDraw found the pointer
        // over it, and hides itself, after which HandlePointer treats it as a slot.
        const int32_t frame = ktui::StatePicture(m_framePicture, m_hover ? 1 : 0);
        if (frame != 0) {
            if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->Blit(frame, nullptr, 0, &m_box, 0);
            SetVisible(false);
        }
        return;
    }
    if (m_background) m_background->Update();
    if (m_life) {
        const KTStateHuman* record = pc->CharacterRecord();
        // Negative life points are cut to 0 before the unsigned cast, where -5 would become
        // 4294967291.
        UpdateLifeGauge(record ? uint32_t(std::max(record->GetLifePoints(), 0)) : 0);
        m_life->Update();
    }
    // The car flag swaps the strip for the car button, here and in HandlePointer alike.
    if (m_carFlag) {
        if (m_car) m_car->Update();
    } else if (m_inventory) {
        m_inventory->Update();
    }
    if (m_stars) m_stars->Update();
    if (rating > 9 && m_ratingIcon) m_ratingIcon->Update();
    // At 0 the name line shows the character's name; at other values it shows the rating.
    if (ratingCountdown == 0) {
        const KTStateHuman* record = pc->CharacterRecord();
        const KTCharacterProfile* profile = record ? record->GetProfile() : nullptr;
        DrawText(profile ? profile->displayName : std::u16string());
        return;
    }
    if (ratingCountdown != kRatingShownUntilReset) {
        // The rating is worked out in the one update that finds this value, since the decrement
        // below then moves past it. The new value is compared with the old one before it is
        // stored, to choose the rising or falling jingle; an equal rating is silent.
        if (ratingCountdown == kRatingAsked) {
            if (KTEngine* world = KTEngine::Current()) {
                const auto rated = static_cast<uint32_t>(world->RatePCAggression(*pc));
                if (rated != rating)
                    if (KTSound* sound = KTSound::GetInstance())
                        sound->PlayJingle(rated > rating ? Jingle::CriminalIncrease
                                                         : Jingle::CriminalDecrease);
                rating = rated;
            }
        }
        --ratingCountdown;
    }
    DrawText(
        FormatWide(GetMenuText(kRatingText), {KTFormatField(int32_t(rating)), KTFormatField(kRatingScale)}));
}

// The strip is asked in each call, and its answer serves only as a yes or no: any change in it
// redraws the whole portrait. Otherwise m_redraw counts the draws still owed, one used up per
// call, and null means nothing to draw. Hover applies only to an empty slot and uses the pointer
// position HandlePointer stored last.
QFDrawRecord* KTWidgetPortrait::CollectDraw(uint32_t frame)
{
    const bool hover = !IsVisible() && slotMode != 0 && Inside(m_box, m_pointer);
    if (hover != (m_hover != 0)) {
        m_hover = hover ? 1 : 0;
        ResetState();
    }
    const QFDrawRecord* strip = m_inventory ? m_inventory->CollectDraw(frame) : nullptr;
    if (!strip && m_redraw == 0) return nullptr;
    if (m_redraw > 0) --m_redraw;
    m_drawRecord = QFDrawRecord{QFDrawStatus::Draw, m_box, this, nullptr};
    return &m_drawRecord;
}

// The answers of the parts are chained behind m_message, a member, so the chain stays valid after
// the return. If a part has answered, the portrait's own clicks are skipped, so a click on an item
// does not also select the character.
QFUIMessage* KTWidgetPortrait::HandlePointer(const QFPointerEvent& event)
{
    m_pointer = event.position;
    const bool inside = Inside(m_box, event.position);
    if (!IsVisible()) {
        if (slotMode != 0 && (event.edges & QFUIPointer::LeftClick) && inside) {
            // No source and this portrait as target: a click on an empty slot.
            KTMessageElementEvent message(nullptr, static_cast<KTDropTarget*>(this), 0);
            Post(message);
        }
        return nullptr;
    }
    m_message = QFUIMessage{QFUIMessageCode::PointerOver, this, 0, nullptr};
    QFUIMessage* tail = &m_message;
    auto append = [&](QFUIMessage* answer) {
        if (!answer) return;
        tail->next = answer;
        tail = QFUIMessageTail(answer);
    };
    if (m_life) append(m_life->HandlePointer(event));
    if (!m_carFlag) {
        if (m_inventory) append(m_inventory->HandlePointer(event));
    } else if (m_car && KTEngine::Current()) {
        QFUIMessage* car = m_car->HandlePointer(event);
        if (car && car->code == QFUIMessageCode::Activated) {
            SendCarMessage();
            return car;
        }
        append(car);
    }
    // Has to run before the test for inside, so that a pointer leaving the box ends the tracking.
    TrackDrag(event);
    if (!inside) return nullptr;
    if (m_message.next) return &m_message;
    KTElementActorPC* pc = Pc();
    if (!pc) return &m_message;
    if ((event.edges & QFUIPointer::LeftClick) && pc->IsReady()) {
        KTMessageData message(ElementCommand::SelectAloneWithVoice, pc);
        Post(message);
        if (m_background) m_background->SetValue(0);
        m_message.code = QFUIMessageCode::Activated;
    } else if ((event.edges & QFUIPointer::RightClick) && m_background && m_background->GetValue() == 0) {
        KTMessageData message(ElementCommand::Deselect, pc);
        Post(message);
        m_background->SetValue(1);
        m_message.code = QFUIMessageCode::RightClicked;
    }
    if (event.edges & QFUIPointer::LeftDoubleClick) {
        if (KTEngine* world = KTEngine::Current()) {
            world->CenterViewOnElement(m_pc);
        } else {
            KTMessageElementEvent message(static_cast<KTDropTarget*>(this), nullptr, 0);
            Post(message);
        }
    }
    return &m_message;
}

void KTWidgetPortrait::SendCarMessage()
{
    KTSequenceManager* sequences = KTSequenceManager::Current();
    if (!sequences) return;
    auto element = std::make_unique<KTSequenceElementGeneric>(
        1, static_cast<int32_t>(WorldCommand::SendMessage), KTSequenceElement::NoElement);
    // The field is added before the move, which leaves the local pointer empty.
    element->AddField(KTCommandField::Message, kCarMessage);
    sequences->CreateSequence(std::move(element));
}

void KTWidgetPortrait::TrackDrag(const QFPointerEvent& event)
{
    if (slotMode == 0) return;
    const KTElementActorPC* pc = Pc();
    KTDragDropManager* drags = KTDragDropManager::GetInstance();
    if (IsVisible() && pc && pc->IsActivated() && Inside(m_box, event.position) && !drags->IsDragging() &&
        (event.edges & QFUIPointer::LeftHeld)) {
        if (!m_tracking) {
            // The strip has an object of its own waiting to be dragged, so the portrait stays out
            // of it.
            if (m_inventory && m_inventory->Candidate() >= 0) return;
            m_tracking = 1;
            m_dragStart = event.position;
            return;
        }
        const QFGeoVector2D moved = event.position - m_dragStart;
        // Squared lengths are compared, which needs no root: a move of (3, 4) tests 25 against the
        // square of kDragDistance.
        if (moved.x * moved.x + moved.y * moved.y < kDragDistance * kDragDistance) return;
        m_tracking = 0;
        // The drag picture is a surface (the card pages' menu portrait), -1 for none.
        const QFGeoVector2D size = m_dragPicture > 0 ? ktui::PictureSize(m_dragPicture) : QFGeoVector2D(0, 0);
        // Object 0 with the character in the payload marks a character drag, which is what
        // AcceptDrop looks for. Half the picture size as grab offset centres the picture on the
        // pointer.
        drags->BeginDrag(this, 0, KTDragValue::FromElement(m_pc), QFGeoVector2D(size.x / 2, size.y / 2),
                         m_dragPicture);
        return;
    }
    m_tracking = 0;
}

// Takes characters, not objects. In slotMode 1 a character that already has a portrait is refused;
// in other nonzero modes the check is skipped.
bool KTWidgetPortrait::AcceptDrop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
                                  const QFGeoVector2D&, uint16_t&)
{
    if (slotMode == 0 || object != 0 || !Inside(m_box, position)) return false;
    if (slotMode != 1) return true;
    KTEngine* world = KTEngine::Current();
    auto* actor =
        world ? dynamic_cast<KTElement*>(world->FindById(KTDragValue::ToElement(payload))) : nullptr;
    return !actor || !KTInterfaceServices::Get().HasPortrait(actor);
}

// Binds nothing itself; the receiver of the event learns the source, this target and the
// character's id.
void KTWidgetPortrait::Drop(const QFGeoPoint2D&, uint64_t, uint64_t payload, const QFGeoVector2D&)
{
    KTMessageElementEvent message(KTDragDropManager::GetInstance()->GetDragSource(),
                                  static_cast<KTDropTarget*>(this), KTDragValue::ToElement(payload));
    Post(message);
}

void KTWidgetPortrait::SetBox(const QFGeoBoundingBox2D& box)
{
    // Taken before m_box is overwritten: a move from (100, 50) to (130, 50) shifts the parts by
    // (30, 0), as they hold positions of their own.
    const QFGeoVector2D offset = box.min - m_box.min;
    m_box = box;
    if (!IsBound()) return;
    Move(m_life.get(), offset);
    Move(m_stars.get(), offset);
    Move(m_car.get(), offset);
    Move(m_background.get(), offset);
    Move(m_inventory.get(), offset);
    m_nameBox.Translate(offset);
}
