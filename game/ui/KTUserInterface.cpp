/*
 * Builds the mission interface from XML and answers for it while it runs. Initialize loads a
 * layout and a binding file; Load turns their elements into windows with controls, the play-ground
 * box and portrait entries. Reconfigure rereads the first file and pairs its elements with the
 * existing windows by order, so that order must be kept. Later calls look controls up by name each
 * time instead of storing pointers. The controls point to click messages that this object owns,
 * and Update draws the floor title that SetFloor chose.
 */
#include "game/ui/KTUserInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFPictureSurfaceCache.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFTextLayout.h"
#include "QFLibNG/QFWidget.h"
#include "game/app/KTGameDataServices.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTServices.h"
#include "game/app/KTToolbox.h"
#include "game/app/XmlHelpers.h"
#include "game/sprites/KTFontManager.h"
#include "game/ui/KTCharacterPortraits.h"
#include "game/ui/KTMenuRenderedControls.h"
#include "game/ui/KTWidgetButtons.h"
#include "game/ui/KTWidgetPortrait.h"
#include "game/world/KTEngine.h"
#include "platform/PlatformFiles.h"

namespace {

constexpr const char* kSource = "KTUserInterface";

// The parser's message as narrow text.
std::string Narrow(const XMLCh* text)
{
    if (!text) return {};
    char* narrow = xercesc::XMLString::transcode(text);
    std::string out = narrow ? narrow : "";
    // transcode hands its buffer to the caller, so the text is copied before the buffer goes back
    // to the library.
    xercesc::XMLString::release(&narrow);
    return out;
}

// The comparison is exact, case included: "Character" in a frame and "character" in a portrait
// binding are different tags.
bool Named(const xercesc::DOMElement* element, const char* name)
{
    return xercesc::XMLString::equals(element->getTagName(), TranscodeToXml(name));
}

// The element children in document order; text, comments and the rest are skipped.
template <class Visit>
void ForEachChild(const xercesc::DOMElement* element, Visit&& visit)
{
    for (const xercesc::DOMElement* child = element->getFirstElementChild(); child;
         child = child->getNextElementSibling())
        visit(child);
}

// A parsed document, kept while its elements are read.
struct Document {
    // The parser owns the parsed tree and root points into it, so this object has to stay alive as
    // long as any element is read.
    std::unique_ptr<xercesc::XercesDOMParser> parser;
    const xercesc::DOMElement* root = nullptr;
};

// Every failure the parser can give ends the program naming the file or the parser's reason.
Document Parse(const std::string& file)
{
    Document doc;
    doc.parser = std::make_unique<xercesc::XercesDOMParser>();
    // Elements are matched by their tag names as written, so namespaces stay off; a DTD outside
    // the file is not loaded.
    doc.parser->setDoNamespaces(false);
    doc.parser->setLoadExternalDTD(false);
    const std::string path = platform::NativePath(file);
    try {
        doc.parser->parse(path.c_str());
    } catch (const xercesc::XMLException& e) {
        ReportError(true, kSource, __LINE__, "Unable to parse configuration file (%s)",
                    Narrow(e.getMessage()).c_str());
    } catch (const xercesc::DOMException& e) {
        ReportError(true, kSource, __LINE__, "Unable to parse configuration file (%i)", int(e.code));
    } catch (const xercesc::SAXException& e) {
        ReportError(true, kSource, __LINE__, "Unable to parse configuration file (%s)",
                    Narrow(e.getMessage()).c_str());
    }
    const xercesc::DOMDocument* document = doc.parser->getDocument();
    // No error handler is installed, so errors the parser does not throw show only in its count. A
    // file without a root element is refused here too, before root is taken from it.
    if (doc.parser->getErrorCount() != 0 || !document || !document->getDocumentElement())
        ReportError(true, kSource, __LINE__, "Unable to parse configuration file (%s)", file.c_str());
    doc.root = document->getDocumentElement();
    return doc;
}

// Only a file beside the interface's others: no folder, no way up, no drive or root.
bool IsPlainName(const std::string& name)
{
    // The test looks at characters only, so a name like "a..b" is refused as well, although it
    // leads nowhere else.
    return name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
}

// The anchored attributes, value and mark each.
void ReadAnchored(const xercesc::DOMElement* element, std::initializer_list<const char*> names,
                  int32_t* values, int32_t* marks)
{
    // Both arrays advance with the names, so each must hold at least as many entries as there are
    // names.
    for (const char* name : names) *values++ = XmlGetSignedIntAttribute(element, name, *marks++);
}

// Read anew at each call, so a layout placed after a change of resolution uses the new size.
QFGeoPoint2D ScreenSize() { return KTEngine::GraphicConfig().screenSize; }

void SetTooltip(QFControl& control, int32_t text)
{
    control.SetTooltip(true);
    control.SetTooltipText(GetMenuText(text));
    control.SetTooltipFill(true, 0);
}

// Window and controls go together.
void DeleteWindow(QFWidget* window)
{
    if (!window) return;
    window->DeleteChildren();
    delete window;
}

// The mission code's floor names: band 1, any other band.
struct FloorTexts {
    // Two letters and the terminator; SetFloor packs the two letters into a number to compare them
    // with the mission's code.
    char code[3];
    int32_t band1, other;
};
constexpr FloorTexts kFloorTexts[] = {
    {"M1", 383, 384}, {"M2", 385, 386}, {"MA", 381, 382}, {"MB", 375, 376}, {"MF", 369, 370},
    {"ML", 367, 368}, {"MM", 371, 372}, {"MP", 377, 378}, {"MR", 373, 374}, {"MT", 379, 380},
    {"P1", 403, 404}, {"P2", 405, 406}, {"PA", 387, 388}, {"PB", 393, 394}, {"PF", 399, 400},
    {"PL", 401, 402}, {"PM", 397, 398}, {"PP", 395, 396}, {"PR", 391, 392}, {"PT", 389, 390},
};

}  // namespace

KTUserInterface::KTUserInterface() = default;

KTUserInterface::KTUserInterface(const char* layout, const char* binding) { Initialize(layout, binding); }

KTUserInterface::~KTUserInterface()
{
    m_messages.clear();
    // Controls and windows are listed while the windows are still attached, because neither could
    // be reached afterwards. The windows are then detached and deleted, and the controls follow
    // from their own list.
    std::vector<QFControl*> controls;
    for (uint32_t i = 0; i < WidgetCount(); ++i) {
        QFWidget* window = WidgetAt(i);
        QFList<QFControl*> found;
        window->FindByName(u"", found);
        for (uint32_t k = 0; k < found.Count(); ++k) controls.push_back(found.At(k));
    }
    std::vector<QFWidget*> windows;
    for (uint32_t i = 0; i < WidgetCount(); ++i) windows.push_back(WidgetAt(i));
    RemoveWidgets(nullptr);
    for (QFWidget* window : windows) delete window;
    for (QFControl* control : controls) delete control;
    // The portrait table lives outside this object, so it is emptied explicitly.
    KTCharacterPortraits().clear();
    // The fonts come from the font manager and are not deleted here. They are detached now because
    // their target is a member and goes right after this body.
    if (m_titleFont) m_titleFont->Detach();
    if (m_titleShadowFont) m_titleShadowFont->Detach();
}

void KTUserInterface::Initialize(const char* layout, const char* binding)
{
    m_floorTitlePoint = QFGeoPoint2D(0, 0);
    // The XML library has to be initialized before the first Load creates a parser.
    try {
        xercesc::XMLPlatformUtils::Initialize("en_US");
    } catch (const xercesc::XMLException& e) {
        ReportError(true, kSource, __LINE__, "Unable to initialize XML support (%s)",
                    Narrow(e.getMessage()).c_str());
    }
    // The layout goes first because Load remembers the first file it is given as the one that
    // Reconfigure rereads.
    Load(layout);
    Load(binding);
    m_titleFont = KTFontManager::Instance().GetFont(TitleFont);
    m_titleShadowFont = KTFontManager::Instance().GetFont(TitleShadowFont);
    m_fontTarget = std::make_unique<QFPictureSurfaceCache>(0);
    if (m_titleFont) m_titleFont->Attach(m_fontTarget.get(), 0);
    if (m_titleShadowFont) m_titleShadowFont->Attach(m_fontTarget.get(), 0);
}

void KTUserInterface::Load(const char* file)
{
    if (!file) return;
    // Later files do not replace it, so the binding file is not read again by Reconfigure.
    if (m_configurationPath.empty()) m_configurationPath = file;
    Document doc = Parse(file);
    std::string resource;
    XmlGetStringAttribute(resource, doc.root, "resource");
    // Checked before the name is joined to the resource folder, because it comes from the file's
    // text.
    if (!IsPlainName(resource))
        ReportError(true, kSource, __LINE__,
                    "VERBOTEN : resource file %s named by %s is not a plain file name !", resource.c_str(),
                    file);
    // Added before any window is built, since the controls below refer to pictures by resource
    // number.
    if (QFResourceManager* resources = QFResourceManager::GetInstance())
        resources->AddResourceFile(std::string(ResourceFolder) + resource);
    SetDrawTarget(0);
    // Windows are added in document order, which is what Reconfigure later counts on. Elements
    // with other tags are passed over.
    ForEachChild(doc.root, [this](const xercesc::DOMElement* child) {
        if (Named(child, "Frame")) {
            if (QFWidget* window = BuildFrame(child)) AddWidget(window);
        } else if (Named(child, "Multiple")) {
            if (QFWidget* window = BuildMultiple(child)) AddWidget(window);
        } else if (Named(child, "PlayGround")) {
            ReadPlayGround(child);
        } else if (Named(child, "PortraitBinding")) {
            ReadCharacterBindings(child);
        }
    });
}

void KTUserInterface::Reconfigure()
{
    if (m_configurationPath.empty()) return;
    Document doc = Parse(m_configurationPath);
    // Counts windows, not elements: Frame and Multiple each move it on by one, and the rest leave
    // it. A Frame keeps its controls and just moves, while a Multiple is built anew because its
    // choice depends on the screen's width.
    uint32_t index = 0;
    ForEachChild(doc.root, [this, &index](const xercesc::DOMElement* child) {
        if (Named(child, "Frame"))
            PlaceFrame(child, index);
        else if (Named(child, "Multiple"))
            RebuildMultiple(child, index);
        else if (Named(child, "PlayGround"))
            UpdatePlayGround(child);
    });
}

// Turns each coordinate into one relative to the parent's corner. Mark 1 means the value already
// is; mark 2 counts from the screen's far side; any other mark counts from the screen's origin.
// With a screen 1024 wide and a parent at 700, 50 with mark 1 stays 50, -50 with mark 2 becomes
// 274, and 750 with mark 0 becomes 50.
QFGeoPoint2D KTUserInterface::MakeBox(const int32_t values[2], const int32_t marks[2],
                                      const QFGeoPoint2D& parent)
{
    const QFGeoPoint2D screen = ScreenSize();
    auto axis = [](int32_t value, int32_t mark, float corner, float side) {
        if (mark == 1) return static_cast<float>(value);
        if (mark == 2) return static_cast<float>(value) + side - corner;
        return static_cast<float>(value) - corner;
    };
    return QFGeoPoint2D(axis(values[0], marks[0], parent.x, screen.x),
                        axis(values[1], marks[1], parent.y, screen.y));
}

// The values come as xmin, ymin, xmax, ymax. On a screen 1024 wide with a parent at 0, xmin -200
// and xmax 0, both with mark 2, span 824 to 1024.
QFGeoBoundingBox2D KTUserInterface::MakeBoxFromBounds(const int32_t values[4], const int32_t marks[4],
                                                      const QFGeoPoint2D& parent)
{
    QFGeoBoundingBox2D box;
    box.min = MakeBox(values, marks, parent);
    box.max = MakeBox(values + 2, marks + 2, parent);
    box.valid = true;
    return box;
}

// The list owns the message and the caller gets a plain pointer for a control. It stays valid as
// the list grows, because growth moves the owning pointers and not the messages. A message
// outlives its control when a window is replaced.
template <class Message, class... Args>
Message* KTUserInterface::Own(Args&&... args)
{
    auto message = std::make_unique<Message>(std::forward<Args>(args)...);
    Message* raw = message.get();
    m_messages.push_back(std::move(message));
    return raw;
}

namespace {

// The control of the element at its (x, y), relative to the frame's corner.
template <class Control>
Control* CreateAt(const xercesc::DOMElement* element, const QFGeoPoint2D& corner)
{
    int32_t values[2], marks[2];
    ReadAnchored(element, {"x", "y"}, values, marks);
    const QFGeoPoint2D at = KTUserInterface::MakeBox(values, marks, corner);
    QFGeoBoundingBox2D box;
    // The box carries a place but no extent; the XML gives the control no size, just its point and
    // its resource.
    box.min = box.max = at;
    box.valid = true;
    std::u16string name;
    // This name is what later searches such as "Slot" or "Clock" go by, so the layout file has to
    // spell it the same way.
    XmlGetTextAttribute(name, element, "name");
    auto* control = new Control();
    control->CreateWithResource(name, box, 0, XmlGetIntAttribute(element, "res"));
    return control;
}

}  // namespace

// Like the creators after it, this only picks the control's class. The caller has to add the
// result to a window, since nothing else keeps track of it.
KTWidgetButton* KTUserInterface::CreatePushButton(const xercesc::DOMElement* element,
                                                  const QFGeoPoint2D& corner)
{
    return CreateAt<KTWidgetButton>(element, corner);
}

KTWidgetToggle* KTUserInterface::CreateToggle(const xercesc::DOMElement* element, const QFGeoPoint2D& corner)
{
    return CreateAt<KTWidgetToggle>(element, corner);
}

KTMenuIconButtonBase* KTUserInterface::CreateSeparator(const xercesc::DOMElement* element,
                                                       const QFGeoPoint2D& corner)
{
    return CreateAt<KTMenuIconButtonBase>(element, corner);
}

KTWidgetActionButton* KTUserInterface::CreateActionButton(const xercesc::DOMElement* element,
                                                          const QFGeoPoint2D& corner)
{
    return CreateAt<KTWidgetActionButton>(element, corner);
}

KTWidgetActionToggle* KTUserInterface::CreateActionToggle(const xercesc::DOMElement* element,
                                                          const QFGeoPoint2D& corner)
{
    return CreateAt<KTWidgetActionToggle>(element, corner);
}

// The class matters: UpdateClock casts to KTMenuIconButton, a test that a separator, made as the
// base class, does not pass.
KTMenuIconButtonBase* KTUserInterface::CreateDecoration(const xercesc::DOMElement* element,
                                                        const QFGeoPoint2D& corner)
{
    return CreateAt<KTMenuIconButton>(element, corner);
}

QFWidget* KTUserInterface::BuildFrame(const xercesc::DOMElement* element)
{
    int32_t values[4], marks[4];
    ReadAnchored(element, {"xmin", "ymin", "xmax", "ymax"}, values, marks);
    auto* window = new QFWidget();
    window->Create(u"Frame", MakeBoxFromBounds(values, marks, QFGeoPoint2D(0, 0)), 0);
    window->SetDrawTarget(0);
    // Taken from the finished window, so the children are placed relative to where the frame
    // really is.
    const QFGeoPoint2D corner = window->GetBox().min;
    ForEachChild(element, [&](const xercesc::DOMElement* child) {
        if (Named(child, "Character")) {
            window->AddChild(new KTWidgetPortrait(child, corner));
        } else if (Named(child, "Standing") || Named(child, "Crouching")) {
            const bool standing = Named(child, "Standing");
            // Both stance buttons send the same command and differ in the value: 1 for standing, 0
            // for crouching.
            auto* message = Own<KTMessageData>(ElementCommand::Stance, nullptr, standing ? 1 : 0);
            KTWidgetButton* control = CreatePushButton(child, corner);
            control->clickMessage = message;
            SetTooltip(*control, standing ? kStandingTip : kCrouchingTip);
            window->AddChild(control);
        } else if (Named(child, "Surrender")) {
            auto* message = Own<KTMessageCode>(GameCommand::SecondInterfaceToggle);
            KTWidgetToggle* control = CreateToggle(child, corner);
            control->clickMessage = message;
            // SetSurrenderState searches for this same word, so the two have to change together.
            control->SetText(u"Surrender");
            SetTooltip(*control, kSurrenderTip);
            window->AddChild(control);
        } else if (Named(child, "Separator")) {
            window->AddChild(CreateSeparator(child, corner));
        } else if (Named(child, "Clock")) {
            BuildClock(window, child);
        } else if (Named(child, "RadioGroup")) {
            ReadRadioGroup(window, child);
        } else if (Named(child, "QuitMission")) {
            auto* message = Own<KTMessageCode>(GameCommand::QuitButton);
            KTWidgetActionButton* control = CreateActionButton(child, corner);
            control->clickMessage = message;
            window->AddChild(control);
            // Hidden both in the window's list and on the control itself; ShowQuitMission switches
            // the same pair. HideChild comes after AddChild because the control must be a child by
            // then.
            window->HideChild(control);
            control->SetVisible(false);
        } else if (Named(child, "Bubble")) {
            auto* message = Own<KTMessageCode>(GameCommand::InterfaceToggle, 0);
            KTWidgetActionToggle* control = CreateActionToggle(child, corner);
            control->clickMessage = message;
            SetTooltip(*control, kBubbleTip);
            window->AddChild(control);
            // Checked means that bubbles are off. Reading the setting here lets a frame built
            // later start with its current value.
            control->SetChecked(KTEngine::bubbleDisplay == 0);
        } else if (Named(child, "FloorChange")) {
            auto* message = Own<KTMessageCode>(GameCommand::FloorToggle);
            KTWidgetActionToggle* control = CreateActionToggle(child, corner);
            control->clickMessage = message;
            // The word that SetFloorSwitch searches for.
            control->SetText(u"FloorSwitch");
            SetTooltip(*control, kFloorTip);
            window->AddChild(control);
        } else if (Named(child, "FloorTitle")) {
            int32_t at[2], atMarks[2];
            ReadAnchored(child, {"x", "y"}, at, atMarks);
            // Used as a screen position as it stands: the frame's corner is not added back.
            m_floorTitlePoint = MakeBox(at, atMarks, corner);
        }
    });
    return window;
}

void KTUserInterface::BuildClock(QFWidget* window, const xercesc::DOMElement* element)
{
    // The parts are placed from the window's corner; the clock element itself has no position that
    // is read.
    const QFGeoPoint2D corner = window->GetBox().min;
    ForEachChild(element, [&](const xercesc::DOMElement* child) {
        if (Named(child, "Sensitive")) {
            auto* message = Own<KTMessageCode>(GameCommand::ToggleSlowedWorld);
            KTWidgetActionButton* control = CreateActionButton(child, corner);
            control->clickMessage = message;
            SetTooltip(*control, kClockTip);
            window->AddChild(control);
        } else if (Named(child, "Decorative")) {
            // This part takes no message and so only shows the tooltip, while the sensitive one
            // slows the world when clicked.
            KTMenuIconButtonBase* control = CreateDecoration(child, corner);
            SetTooltip(*control, kClockTip);
            window->AddChild(control);
        }
    });
}

void KTUserInterface::ReadRadioGroup(QFWidget*, const xercesc::DOMElement* element)
{
    // The formations are looked at and left: the interface has no formation control.
    ForEachChild(element, [](const xercesc::DOMElement*) {});
}

namespace {

// The frames of a "Multiple": up to three; a fourth and later are refused with a warning.
struct Variants {
    // A place stays null when the element has fewer frames, which DeleteWindow accepts.
    QFWidget* frames[3] = {nullptr, nullptr, nullptr};

    // 1024 the first, 800 the second, 640 the third; another width takes the nearest.
    static int Selected()
    {
        const auto width = static_cast<int32_t>(ScreenSize().x);
        const int32_t widths[3] = {1024, 800, 640};
        int best = 0;
        // A width of 1280 stays with 1024. The comparison is strict, so a tie keeps the wider one:
        // 720 is 80 away from both 800 and 640 and takes 800.
        for (int i = 1; i < 3; ++i)
            if (std::abs(widths[i] - width) < std::abs(widths[best] - width)) best = i;
        return best;
    }
    // The selected frame; the others lose their controls and go.
    QFWidget* Keep()
    {
        // The answer can be null: with a single frame on a screen 800 wide, the second place is
        // selected and the frame built for the first is deleted. Callers check for this.
        const int kept = Selected();
        for (int i = 0; i < 3; ++i)
            if (i != kept) DeleteWindow(frames[i]);
        return frames[kept];
    }
};

}  // namespace

QFWidget* KTUserInterface::BuildMultiple(const xercesc::DOMElement* element)
{
    Variants variants;
    int count = 0;
    ForEachChild(element, [&](const xercesc::DOMElement* child) {
        if (!Named(child, "Frame")) return;
        // Only the fourth frame is reported. After it the count is past 3, so further ones are
        // skipped without a word.
        if (count == 3) {
            ReportError(false, kSource, __LINE__,
                        "ACHTUNG : a Multiple holds at most three frames; frame %d ignored", count + 1);
            ++count;
            return;
        }
        // Position alone decides which width a frame serves. Each variant is built in full before
        // Keep drops the others.
        if (count < 3) variants.frames[count] = BuildFrame(child);
        ++count;
    });
    return variants.Keep();
}

void KTUserInterface::RebuildMultiple(const xercesc::DOMElement* element, uint32_t& index)
{
    QFWidget* kept = BuildMultiple(element);
    // Nothing is in the list at this index to be replaced, and the caller would not learn of the
    // new window.
    if (index >= WidgetCount()) {
        // The layout no longer matches the windows: the new variant is dropped.
        DeleteWindow(kept);
        return;
    }
    QFWidget* old = WidgetAt(index);
    // When no variant was built for this width, the old window stays as it is.
    if (kept) {
        // The window takes the old one's place in the list; the old one and its controls go.
        std::vector<QFWidget*> windows;
        // The whole list is taken down and added again to keep its order, on which the pairing by
        // index rests.
        for (uint32_t i = 0; i < WidgetCount(); ++i) windows.push_back(i == index ? kept : WidgetAt(i));
        RemoveWidgets(nullptr);
        for (QFWidget* window : windows) AddWidget(window);
        // Deleted once it is out of the list. Its controls go too, so a pointer to one of them
        // must be looked up again after a Reconfigure.
        DeleteWindow(old);
    }
    ++index;
}

void KTUserInterface::PlaceFrame(const xercesc::DOMElement* element, uint32_t& index)
{
    int32_t values[4], marks[4];
    ReadAnchored(element, {"xmin", "ymin", "xmax", "ymax"}, values, marks);
    // Only xmin and ymin reach the window; the other two values are read but do not resize it.
    if (index < WidgetCount()) WidgetAt(index)->MoveTo(MakeBox(values, marks, QFGeoPoint2D(0, 0)));
    // Moves on even without a window, so later elements keep their own index.
    ++index;
}

void KTUserInterface::ReadPlayGround(const xercesc::DOMElement* element)
{
    int32_t values[4], marks[4];
    ReadAnchored(element, {"xmin", "ymin", "xmax", "ymax"}, values, marks);
    // The parent corner is (0, 0), so the box is in screen coordinates.
    m_playGround = MakeBoxFromBounds(values, marks, QFGeoPoint2D(0, 0));
}

void KTUserInterface::UpdatePlayGround(const xercesc::DOMElement* element) { ReadPlayGround(element); }

void KTUserInterface::ReadCharacterBindings(const xercesc::DOMElement* element)
{
    ForEachChild(element, [](const xercesc::DOMElement* child) {
        if (!Named(child, "character")) return;
        std::string name;
        XmlGetStringAttribute(name, child, "name");
        // The key is the tag made from the name, so a repeated name replaces the earlier entry.
        // res and mres are what the two portrait getters return.
        KTCharacterPortraits()[KTCharacterTag(name)] =
            KTCharacterPortrait{XmlGetIntAttribute(child, "res"), XmlGetIntAttribute(child, "mres")};
    });
}

namespace {

const KTCharacterPortrait& PortraitEntry(uint32_t tag)
{
    auto& table = KTCharacterPortraits();
    auto found = table.find(tag);
    if (found != table.end()) return found->second;
    // An unknown tag uses the "DEF" entry. If the binding file gave none, the index operator adds
    // an empty one, so the reference is good either way.
    return table[KTCharacterTag("DEF")];
}

}  // namespace

int32_t KTUserInterface::GetPortraitResource(uint32_t tag) { return PortraitEntry(tag).res; }

int32_t KTUserInterface::GetMenuPortraitResource(uint32_t tag) { return PortraitEntry(tag).mres; }

// Appends in window order and then in each window's own order, without clearing the list first.
// Portrait indexes depend on this order.
void KTUserInterface::FindControls(const std::u16string& name, std::vector<QFControl*>& found)
{
    for (uint32_t i = 0; i < WidgetCount(); ++i) {
        QFList<QFControl*> list;
        WidgetAt(i)->FindByName(name, list);
        for (uint32_t k = 0; k < list.Count(); ++k) found.push_back(list.At(k));
    }
}

std::vector<KTPortraitSlot*> KTUserInterface::Slots()
{
    std::vector<QFControl*> controls;
    FindControls(u"Slot", controls);
    std::vector<KTPortraitSlot*> slots;
    // The name alone is not enough: a control called "Slot" of another class is left out.
    for (QFControl* control : controls)
        if (auto* slot = dynamic_cast<KTPortraitSlot*>(control)) slots.push_back(slot);
    return slots;
}

void KTUserInterface::CollectSlots(QFList<KTPortraitSlot*>& slots)
{
    for (KTPortraitSlot* slot : Slots()) slots.Append(slot);
}

KTPortraitSlot* KTUserInterface::FindFreePortrait()
{
    // The first free one in layout order, so portraits fill up in the order in which the file
    // lists them.
    for (KTPortraitSlot* slot : Slots())
        if (!slot->IsBound()) return slot;
    return nullptr;
}

// Bound and free slots both count towards the index; one past the end gives null.
KTPortraitSlot* KTUserInterface::GetPortraitByIndex(uint32_t index)
{
    const std::vector<KTPortraitSlot*> slots = Slots();
    return index < slots.size() ? slots[index] : nullptr;
}

KTPortraitSlot* KTUserInterface::GetPortraitOf(int32_t actor)
{
    for (KTPortraitSlot* slot : Slots())
        if (slot->IsBound() && slot->BoundActor() == actor) return slot;
    return nullptr;
}

void KTUserInterface::UnbindActor(int32_t actor)
{
    // Only the first slot bound to the actor is freed, whereas SetPortraitFlag reaches every slot
    // bound to it.
    if (KTPortraitSlot* slot = GetPortraitOf(actor)) slot->Unbind();
}

void KTUserInterface::NotifySelectedInventories(int32_t object)
{
    KTEngine* world = KTEngine::Current();
    if (!world) return;
    const std::vector<int32_t>& selection = world->Selection();
    for (KTPortraitSlot* slot : Slots()) {
        if (!slot->IsBound()) continue;
        // Slots whose actor is not selected keep their item.
        if (std::find(selection.begin(), selection.end(), slot->BoundActor()) != selection.end())
            slot->SelectItem(object);
    }
}

void KTUserInterface::SetPortraitFlag(int32_t actor, uint8_t value)
{
    for (KTPortraitSlot* slot : Slots())
        if (slot->IsBound() && slot->BoundActor() == actor) slot->SetCarFlag(value);
}

void KTUserInterface::SetSurrenderState(bool checked)
{
    std::vector<QFControl*> controls;
    FindControls(u"Surrender", controls);
    for (QFControl* control : controls)
        if (auto* toggle = dynamic_cast<KTWidgetToggleBase*>(control)) toggle->SetChecked(checked);
}

// Mode 0 shows the switch unchecked, 1 shows it checked and 2 hides it, leaving its check as it
// was. Any other mode is ignored.
void KTUserInterface::SetFloorSwitch(int32_t mode)
{
    if (mode < 0 || mode > 2) return;
    std::vector<QFControl*> controls;
    FindControls(u"FloorSwitch", controls);
    for (QFControl* control : controls) {
        control->SetVisible(mode != 2);
        if (mode == 2) continue;
        if (auto* toggle = dynamic_cast<KTWidgetActionToggleBase*>(control)) toggle->SetChecked(mode == 1);
    }
}

void KTUserInterface::SetFloor(uint32_t band)
{
    KTEngine* world = KTEngine::Current();
    // A level with one band has nothing to switch to: the switch is hidden and the title is the
    // band 1 text whatever band was asked for.
    if (world && world->GetLevelBandCount() == 1) {
        SetFloorSwitch(2);
        band = 1;
    } else {
        // The switch is checked for band 0 and unchecked for any other.
        SetFloorSwitch(band == 0 ? 1 : 0);
    }
    // The current mission's code: two characters, the first in the low byte.
    uint32_t code = 0;
    // Without the game data the code stays 0, which matches no entry, so the warning below follows
    // and the old title remains.
    if (KTGameDataServices* data = KTServices::Current().gameData)
        code = data->GetMissionIdOf(data->GetCurrentMission());
    for (const FloorTexts& entry : kFloorTexts) {
        // Packed like the mission's code: "M1" is 0x4D and 0x31, which gives 0x314D. For that
        // mission band 1 takes text 383 and any other band 384.
        const uint32_t tag = uint32_t(uint8_t(entry.code[0])) | uint32_t(uint8_t(entry.code[1])) << 8;
        if (tag != code) continue;
        m_floorTitle = GetMenuText(band == 1 ? entry.band1 : entry.other);
        return;
    }
    ReportError(false, kSource, __LINE__, "ACH ! (KTUserInterface::SetFloor) Unknown mission ID.");
}

void KTUserInterface::ShowQuitMission(bool shown)
{
    for (uint32_t i = 0; i < WidgetCount(); ++i) {
        QFWidget* window = WidgetAt(i);
        QFList<QFControl*> list;
        window->FindByName(u"QuitMission", list);
        for (uint32_t k = 0; k < list.Count(); ++k) {
            QFControl* control = list.At(k);
            // The control and its window each keep their own visibility, so both are told, as when
            // the frame was built.
            control->SetVisible(shown);
            if (shown)
                window->ShowChild(control);
            else
                window->HideChild(control);
        }
    }
}

QFControl* KTUserInterface::GetQuitMissionControl()
{
    std::vector<QFControl*> controls;
    FindControls(u"QuitMission", controls);
    return controls.empty() ? nullptr : controls.front();
}

void KTUserInterface::UpdateClock(uint16_t value)
{
    std::vector<QFControl*> controls;
    FindControls(u"Clock", controls);
    // The cast picks out the controls that can show a value; others of that name are passed over.
    for (QFControl* control : controls)
        if (auto* clock = dynamic_cast<KTMenuIconButton*>(control)) clock->SetValue(value);
}

void KTUserInterface::Update(uint32_t frame)
{
    // The base class goes first, so the title is laid over the windows it draws.
    QFUserInterface::Update(frame);
    if (m_floorTitle.empty()) return;
    QFTextLayout layout;
    // The shadow is drawn one pixel right and down, before the title so that the title covers it.
    // Either font may be missing without stopping the other.
    if (m_titleShadowFont)
        layout.Layout(*m_titleShadowFont, m_floorTitle,
                      QFGeoPoint2D(m_floorTitlePoint.x + 1, m_floorTitlePoint.y + 1), QFTextLayout::Left);
    if (m_titleFont) layout.Layout(*m_titleFont, m_floorTitle, m_floorTitlePoint, QFTextLayout::Left);
}
