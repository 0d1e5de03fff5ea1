/*
 * Hands arrays of 256 key states to KTGameInputTranslator and compares the messages that reach the
 * messenger. The translator remembers the keys of the last call, so a press and its release take
 * two calls of Frame, and the order of calls within a test matters. Recorder reduces each message
 * to a Sent value and drops the follow-ups of the bus. The fixture installs the key set and unit
 * lookup before it creates the translator, and removes them afterwards because they are static.
 */
#include "game/app/KTGameInputTranslator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CodeNames.h"
#include "MissionTestSetup.h"
#include "game/app/KTKeyConfig.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessageListener.h"
#include "game/app/KTMessenger.h"
#include "support/TestSupport.h"
#include "tools/KeySetFiles.h"

namespace {

using G = GameCommand;
using E = ElementCommand;

// What reached the bus's listeners: the command, its value and element.
struct Sent {
    // The two command enums are both stored as plain numbers in code, so the category is needed to
    // keep equal numbers apart.
    MessageCategory category;
    int32_t code;
    int32_t value;
    KTElement* element = nullptr;
    bool operator==(const Sent& o) const
    {
        return category == o.category && code == o.code && value == o.value && element == o.element;
    }
};

Sent Game(GameCommand code, int32_t value = 0)
{
    return {MessageCategory::GameCommand, int32_t(code), value};
}
Sent Element(ElementCommand code, int32_t value = 0, KTElement* element = nullptr)
{
    return {MessageCategory::ElementCommand, int32_t(code), value, element};
}

// GoogleTest prints a failed comparison through this operator, for example "{game HeldKey v1}". It
// has to be in the namespace of Sent to be found.
std::ostream& operator<<(std::ostream& out, const Sent& s)
{
    if (s.category == MessageCategory::GameCommand)
        out << "{game " << apptest::Name(GameCommand(s.code));
    else
        out << "{element " << apptest::Name(ElementCommand(s.code));
    return out << " v" << s.value << (s.element ? " PC" : "") << "}";
}

class Recorder : public KTMessageListener {
public:
    bool HandleEvent(KTMessage& message) override
    {
        // The follow-ups the bus derives itself (ResetInput after Minimise, Refresh and
        // SelectionDone after a selection) are not the translator's.
        if (auto* c = dynamic_cast<KTMessageCode*>(&message);
            c && c->code != GameCommand::ResetInput && c->code != GameCommand::Refresh)
            sent.push_back(Game(c->code, c->value));
        if (auto* d = dynamic_cast<KTMessageData*>(&message); d && d->code != ElementCommand::SelectionDone)
            sent.push_back(Element(d->code, d->value, d->element));
        return true;
    }
    std::vector<Sent> sent;
};

std::vector<Sent> One(Sent sent) { return {sent}; }

// An address for comparing only: nothing may read through it.
KTElement* const kFirstPC = reinterpret_cast<KTElement*>(uintptr_t(0x1000));

class TranslatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current player's key set: the demo's first preset.
        const fixtures::KeySet& keys = fixtures::DemoKeySet(0);
        for (uint16_t i = 0; i < KTKeyConfig::kKeyCount; ++i) config.KeyAt(i) = keys[i];
        // Has to precede the translator's construction, which takes its bindings from the current
        // set; the tests use them without a further load.
        KTGameInputTranslator::SetCurrentKeyConfig(&config);
        KTGameInputTranslator::SetUnitLookup([](uint16_t slot) { return slot == 0 ? kFirstPC : nullptr; });
        apptest::InstallDefaultGameData();
        KTMessenger::GetInstance()->AddListener(&recorder);
        translator = std::make_unique<KTGameInputTranslator>();
    }
    void TearDown() override
    {
        translator.reset();
        // Drops the bus together with its pointer to this fixture's recorder and an inputBlock a
        // test may have set.
        KTMessenger::DeleteInstance();
        KTGameInputTranslator::SetUnitLookup(nullptr);
        // The config is a member of the fixture and dies with it, so the static pointer must not
        // keep its address.
        KTGameInputTranslator::SetCurrentKeyConfig(nullptr);
        apptest::RemoveDefaultGameData();
    }
    // One call with the given keys down.
    std::vector<Sent> Frame(std::initializer_list<uint16_t> down, uint8_t flags = 15)
    {
        // Keys not listed are up, so Frame({1}) followed by Frame({}) is a press and a release of
        // key 1. The high bit, 0x80, marks a key as down.
        uint8_t keys[256] = {};
        for (uint16_t k : down) keys[k] = 0x80;
        // Cleared before the call, so the result holds the messages of this call alone.
        recorder.sent.clear();
        translator->TranslateKeys(keys, flags);
        return recorder.sent;
    }

    testsupport::ScratchDir dir;
    KTKeyConfig config;
    Recorder recorder;
    std::unique_ptr<KTGameInputTranslator> translator;
};

TEST_F(TranslatorTest, EachBoundKeySendsItsMessageOnItsEdge)
{
    const std::vector<Sent> none;
    const struct {
        uint16_t key;
        std::vector<Sent> onPress;
        std::vector<Sent> onRelease;
    } cases[] = {
        {1, none, {Game(G::InGameMenu)}},                            // Escape: in-game menu
        {183, none, {Game(G::Screenshot)}},                          // Print Screen
        {87, none, {Game(G::EnterCode)}},                            // F11
        {57, none, {Game(G::ToggleSlowedWorld)}},                    // Space
        {63, none, {Game(G::QuickSave)}},                            // set entry 14: quick save
        {67, none, {Game(G::QuickLoad)}},                            // set entry 15: quick load
        {42, {Game(G::HeldKey, 1)}, {Game(G::HeldKey)}},             // set entry 13: on press and release
        {46, none, {Element(E::Stance)}},                            // crouch
        {47, none, {Element(E::Stance, 1)}},                         // stand
        {2, none, {Element(E::SelectAloneWithVoice, 0, kFirstPC)}},  // unit slot 0 holds a PC
        {3, none, none},                                             // unit slot 1 is empty
        {200, {Game(G::ScrollUp)}, none},                            // scroll up while held
        {203, {Game(G::ScrollLeft)}, none},                          // scroll left
        {70, none, none},                                            // Scroll Lock: a developer key
    };
    // Every row releases its key again, so the next row starts with no key held.
    for (const auto& c : cases) {
        EXPECT_EQ(Frame({c.key}), c.onPress) << "press " << c.key;
        EXPECT_EQ(Frame({}), c.onRelease) << "release " << c.key;
    }
}

TEST_F(TranslatorTest, FlagsLetOnlyTheirGroupsThrough)
{
    // The result is not looked at: this call just makes the key held, so that the next one sees a
    // release.
    Frame({1}, 0);
    EXPECT_TRUE(Frame({}, 0).empty());  // Escape with flags 0 sends nothing
    Frame({1}, 15);
    EXPECT_EQ(Frame({}, 15), One(Game(G::InGameMenu)));
    // The mission result page's flags: quick load only, and the keys that always count.
    Frame({67, 63, 183, 87}, 1);
    // Four keys are released, but quick save and code entry send nothing under these flags. The
    // messages come in the translator's order, not in that of the list passed to Frame.
    EXPECT_EQ(Frame({}, 1), (std::vector<Sent>{Game(G::Screenshot), Game(G::QuickLoad)}));
}

TEST_F(TranslatorTest, HeldKeysAndChordsSendOnEveryCall)
{
    // Unlike the other keys, a scroll key and a chord need no edge and send again on each call
    // while they are held.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Frame({208}), One(Game(G::ScrollDown)));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Frame({15, 56}), One(Game(G::Minimise)));
    // Key 1 forms a chord with 29 and another with 157, so with the three held one call sends
    // Minimise twice.
    EXPECT_EQ(Frame({1, 29, 157}), (std::vector<Sent>{Game(G::Minimise), Game(G::Minimise)}));
}

TEST_F(TranslatorTest, TheInputBlockStopsAllButTheAlwaysKeys)
{
    KTMessenger::GetInstance()->inputBlock = true;
    EXPECT_TRUE(Frame({42, 200, 2}).empty());
    EXPECT_TRUE(Frame({87, 183, 15, 56}) == One(Game(G::Minimise)));
    // The two keys were pressed in the call before and send on release, even though the block is
    // set. Key 42 was released in that call and its HeldKey stayed blocked.
    EXPECT_EQ(Frame({}), (std::vector<Sent>{Game(G::Screenshot), Game(G::EnterCode)}));
}

TEST_F(TranslatorTest, ClearKeysMakesAHeldKeyAPressAgain)
{
    EXPECT_EQ(Frame({42}), One(Game(G::HeldKey, 1)));
    EXPECT_TRUE(Frame({42}).empty());
    // Forgets which keys were down, so key 42, still held, counts as newly pressed in the next
    // call.
    translator->ClearKeys();
    EXPECT_EQ(Frame({42}), One(Game(G::HeldKey, 1)));
    // The developer set binds its keys.
    translator->SetAlternateDefaults();
    // The message comes from key 42, which was held until now and goes up in this call, giving
    // HeldKey with value 0. Key 70 itself sends on its release, in the next line.
    EXPECT_EQ(Frame({70}), One(Game(G::HeldKey)));
    EXPECT_EQ(Frame({}), One(Game(G::ToggleSlowFrames)));
}

// In a corner both directions are sent, the horizontal one first. An x of 0.5 does not scroll, so
// the position is not cut to a whole number before the test, while a y of 600, beyond the last row
// 599, still does.
TEST_F(TranslatorTest, ThePointerAtAnEdgeScrolls)
{
    const struct {
        QFGeoPoint2D at;
        std::vector<Sent> sent;
    } cases[] = {
        {{0, 0}, {Game(G::ScrollLeft), Game(G::ScrollUp)}},
        {{799, 599}, {Game(G::ScrollRight), Game(G::ScrollDown)}},
        {{0.5f, 300}, {}},
        {{400, 600}, {Game(G::ScrollDown)}},
    };
    for (const auto& c : cases) {
        recorder.sent.clear();
        translator->EdgeScroll(c.at);
        EXPECT_EQ(recorder.sent, c.sent) << c.at.x << "," << c.at.y;
    }
    KTMessenger::GetInstance()->inputBlock = true;
    recorder.sent.clear();
    translator->EdgeScroll({0, 0});
    EXPECT_TRUE(recorder.sent.empty());
}

TEST_F(TranslatorTest, LoadKeyBindingsTakesTheChangedSet)
{
    config.KeyAt(0) = 17;
    // Copies the changed config into the translator's slots: entry 0 now holds key 17, while slot
    // 18 still holds key 1, the in-game menu's.
    translator->LoadKeyBindings();
    EXPECT_EQ(translator->Slot(0), 17);
    EXPECT_EQ(translator->Slot(18), 1);
    EXPECT_EQ(translator->Slot(16), 0);
    EXPECT_EQ(KTGameInputTranslator::GetInstance(), translator.get());
}

TEST_F(TranslatorTest, ASlotHoldingACodeAbove255IsUnbound)
{
    // As a profile may still hold them: the translator must not look past its 256 keys.
    const fixtures::KeySet keys = fixtures::OutOfRangeKeySet();
    for (uint16_t i = 0; i < KTKeyConfig::kKeyCount; ++i) config.KeyAt(i) = keys[i];
    translator->LoadKeyBindings();
    uint8_t all[256];
    std::memset(all, 0x80, sizeof all);
    recorder.sent.clear();
    translator->TranslateKeys(all, KTGameInputTranslator::QuickSave | KTGameInputTranslator::QuickLoad);
    // The second call has the same keys down, so it also covers the hold after the first press.
    translator->TranslateKeys(all, KTGameInputTranslator::QuickSave | KTGameInputTranslator::QuickLoad);
    EXPECT_TRUE(recorder.sent.empty());  // every key held: nothing released yet
    // Releasing the keys sends the quick load, whose code is in range. The code 0xFFFF has no
    // place in a 256 byte array, so its slot must stay silent and not be used as an index.
    EXPECT_EQ(Frame({}, KTGameInputTranslator::QuickSave | KTGameInputTranslator::QuickLoad),
              (std::vector<Sent>{Game(G::Screenshot), Game(G::QuickLoad)}))
        << "the quick save's slot holds 0xFFFF";
    // 0x0100 is 256, one past the last index 255, which makes it the tightest case for the range
    // check.
    EXPECT_EQ(Frame({}), std::vector<Sent>{}) << "the scroll-up slot holds 0x0100";
}

}  // namespace
