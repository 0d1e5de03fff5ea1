#include "game/app/KTGameInputTranslator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/app/KTKeyConfig.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessageListener.h"
#include "game/app/KTMessenger.h"
#include "support/TestSupport.h"
#include "tools/KeySetFiles.h"

namespace {

// What reached the bus's listeners: category, code, value and element.
struct Sent {
    int32_t category;
    int32_t code;
    int32_t value;
    KTElement* element = nullptr;
    bool operator==(const Sent& o) const
    {
        return category == o.category && code == o.code && value == o.value && element == o.element;
    }
};

std::ostream& operator<<(std::ostream& out, const Sent& s)
{
    return out << "{" << s.category << "," << s.code << "," << s.value << "}";
}

class Recorder : public KTMessageListener {
public:
    bool HandleEvent(KTMessage& message) override
    {
        // The follow-ups the bus derives itself (39 after 33, 26 and 7 after a selection) are
        // not the translator's.
        if (auto* c = dynamic_cast<KTMessageCode*>(&message); c && c->code != 39 && c->code != 26)
            sent.push_back({0, c->code, c->value});
        if (auto* d = dynamic_cast<KTMessageData*>(&message); d && d->code != 7)
            sent.push_back({2, d->code, d->value, d->element});
        return true;
    }
    std::vector<Sent> sent;
};

std::vector<Sent> One(int32_t category, int32_t code, int32_t value) { return {Sent{category, code, value}}; }

KTElement* const kFirstPC = reinterpret_cast<KTElement*>(uintptr_t(0x1000));

class TranslatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current player's key set: the demo's first preset.
        const fixtures::KeySet& keys = fixtures::DemoKeySet(0);
        for (uint16_t i = 0; i < KTKeyConfig::kKeyCount; ++i) config.KeyAt(i) = keys[i];
        KTGameInputTranslator::SetCurrentKeyConfig(&config);
        KTGameInputTranslator::SetUnitLookup([](uint16_t slot) { return slot == 0 ? kFirstPC : nullptr; });
        KTMessenger::GetInstance()->AddListener(&recorder);
        translator = std::make_unique<KTGameInputTranslator>();
    }
    void TearDown() override
    {
        translator.reset();
        KTMessenger::DeleteInstance();
        KTGameInputTranslator::SetUnitLookup(nullptr);
        KTGameInputTranslator::SetCurrentKeyConfig(nullptr);
    }
    // One call with the given keys down.
    std::vector<Sent> Frame(std::initializer_list<uint16_t> down, uint8_t flags = 15)
    {
        uint8_t keys[256] = {};
        for (uint16_t k : down) keys[k] = 0x80;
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
        {1, none, {{0, 31, 0}}},                               // Escape: in-game menu
        {183, none, {{0, 28, 0}}},                             // Print Screen
        {87, none, {{0, 29, 0}}},                              // F11
        {57, none, {{0, 40, 0}}},                              // Space
        {63, none, {{0, 5, 0}}},                               // set entry 14: quick save
        {67, none, {{0, 6, 0}}},                               // set entry 15: quick load
        {42, {{0, 47, 1}}, {{0, 47, 0}}},                      // set entry 13: on press and release
        {46, none, {{2, 38, 0}}},                              // crouch
        {47, none, {{2, 38, 1}}},                              // stand
        {2, none, {{2, 14, 0, kFirstPC}}},                     // unit slot 0 holds a PC
        {3, none, none},                                       // unit slot 1 is empty
        {200, {{0, 2, 0}}, none},                              // scroll up while held
        {203, {{0, 4, 0}}, none},                              // scroll left
        {70, none, none},                                      // Scroll Lock: a developer key
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Frame({c.key}), c.onPress) << "press " << c.key;
        EXPECT_EQ(Frame({}), c.onRelease) << "release " << c.key;
    }
}

TEST_F(TranslatorTest, FlagsLetOnlyTheirGroupsThrough)
{
    Frame({1}, 0);
    EXPECT_TRUE(Frame({}, 0).empty());  // Escape with flags 0 sends nothing
    Frame({1}, 15);
    EXPECT_EQ(Frame({}, 15), One(0, 31, 0));
    // The mission result page's flags: quick load only, and the keys that always count.
    Frame({67, 63, 183, 87}, 1);
    EXPECT_EQ(Frame({}, 1), (std::vector<Sent>{{0, 28, 0}, {0, 6, 0}}));
}

TEST_F(TranslatorTest, HeldKeysAndChordsSendOnEveryCall)
{
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Frame({208}), One(0, 1, 0));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Frame({15, 56}), One(0, 33, 0));
    EXPECT_EQ(Frame({1, 29, 157}), (std::vector<Sent>{{0, 33, 0}, {0, 33, 0}}));
}

TEST_F(TranslatorTest, TheInputBlockStopsAllButTheAlwaysKeys)
{
    KTMessenger::GetInstance()->inputBlock = true;
    EXPECT_TRUE(Frame({42, 200, 2}).empty());
    EXPECT_TRUE(Frame({87, 183, 15, 56}) == One(0, 33, 0));
    EXPECT_EQ(Frame({}), (std::vector<Sent>{{0, 28, 0}, {0, 29, 0}}));
}

TEST_F(TranslatorTest, ClearKeysMakesAHeldKeyAPressAgain)
{
    EXPECT_EQ(Frame({42}), One(0, 47, 1));
    EXPECT_TRUE(Frame({42}).empty());
    translator->ClearKeys();
    EXPECT_EQ(Frame({42}), One(0, 47, 1));
    // The developer set binds its keys.
    translator->SetAlternateDefaults();
    EXPECT_EQ(Frame({70}), One(0, 47, 0));
    EXPECT_EQ(Frame({}), One(0, 10, 0));
}

TEST_F(TranslatorTest, ThePointerAtAnEdgeScrolls)
{
    const struct {
        QFGeoPoint2D at;
        std::vector<Sent> sent;
    } cases[] = {
        {{0, 0}, {{0, 4, 0}, {0, 2, 0}}},
        {{799, 599}, {{0, 3, 0}, {0, 1, 0}}},
        {{0.5f, 300}, {}},
        {{400, 600}, {{0, 1, 0}}},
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
    translator->LoadKeyBindings();
    EXPECT_EQ(translator->Slot(0), 17);
    EXPECT_EQ(translator->Slot(18), 1);
    EXPECT_EQ(translator->Slot(16), 0);
    EXPECT_EQ(KTGameInputTranslator::GetInstance(), translator.get());
}

}  // namespace
