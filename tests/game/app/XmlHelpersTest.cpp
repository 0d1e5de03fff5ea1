/*
 * Checks the attribute and transcoding helpers against small XML documents parsed by Xerces. Parse
 * wraps one element in a root and returns it; the element belongs to the document held by
 * m_parser, so it is valid until the next Parse or TearDown.
 */
#include <gtest/gtest.h>

#include <memory>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "game/app/XmlHelpers.h"
#include "tools/TextFixtures.h"

namespace {

class XmlHelpers : public ::testing::Test {
protected:
    static void SetUpTestSuite() { xercesc::XMLPlatformUtils::Initialize(); }
    static void TearDownTestSuite() { xercesc::XMLPlatformUtils::Terminate(); }

    // The document's first child element.
    const xercesc::DOMElement* Parse(const std::string& element)
    {
        m_text = fixtures::XmlDocument("layout", {element});
        m_parser = std::make_unique<xercesc::XercesDOMParser>();
        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(m_text.data()), m_text.size(),
                                          "test");
        m_parser->parse(source);
        return m_parser->getDocument()->getDocumentElement()->getFirstElementChild();
    }

    // The parser must be gone before TearDownTestSuite ends Xerces, as its objects may not be
    // released after Terminate.
    void TearDown() override { m_parser.reset(); }

    std::string m_text;
    std::unique_ptr<xercesc::XercesDOMParser> m_parser;
};

}  // namespace

TEST_F(XmlHelpers, IntegersWithAndWithoutUnitsAndSign)
{
    const auto* e = Parse(fixtures::XmlElement("frame", {{"plus", "+5"},
                                                         {"minus", "-5"},
                                                         {"bare", "5"},
                                                         {"px", "12px"},
                                                         {"word", "wide"},
                                                         {"space", "  7"}}));
    ASSERT_NE(e, nullptr);
    // The sign is 1 for a written plus, 2 for a minus and 0 for neither, and the value is negative
    // already. Reading stops at the first non-digit, so 12px gives 12. A word and an absent
    // attribute both give 0.
    struct Case {
        const char* name;
        int32_t value;
        int32_t sign;
    } cases[] = {
        {"plus", 5, 1}, {"minus", -5, 2}, {"bare", 5, 0},   {"px", 12, 0},
        {"word", 0, 0}, {"space", 7, 0},  {"absent", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value no case expects, so a helper that leaves it unwritten fails even for
        // unsigned numbers.
        int32_t sign = -1;
        EXPECT_EQ(XmlGetSignedIntAttribute(e, c.name, sign), c.value);
        EXPECT_EQ(sign, c.sign);
        EXPECT_EQ(XmlGetIntAttribute(e, c.name), c.value);
    }
}

TEST_F(XmlHelpers, StringsAndTexts)
{
    const auto* e = Parse("<label caption=\"Caf\xC3\xA9 &amp; bar\" empty=\"\"/>");
    ASSERT_NE(e, nullptr);
    std::string s = "old";
    XmlGetStringAttribute(s, e, "caption");
    // The narrow string stays UTF-8, two bytes for the accented letter; the wide text below holds
    // it as one unit.
    EXPECT_EQ(s, "Caf\xC3\xA9 & bar");
    XmlGetStringAttribute(s, e, "absent");
    EXPECT_EQ(s, "");
    std::u16string t = u"old";
    XmlGetTextAttribute(t, e, "caption");
    EXPECT_EQ(t, u"Caf\u00E9 & bar");
    XmlGetTextAttribute(t, e, "empty");
    EXPECT_EQ(t, u"");
}

TEST_F(XmlHelpers, TranscodingIsWindows1252IntoOneSharedBuffer)
{
    const XMLCh* first = TranscodeToXml("caf\xE9 \x80");
    EXPECT_EQ(std::u16string(first), u"caf\u00E9 \u20AC");
    const XMLCh* second = TranscodeToXml("other");
    // Compares the pointers: the second call overwrites the first result, so callers must copy a
    // result before transcoding again. Longer input is cut to 2047 characters.
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::u16string(first), u"other");
    EXPECT_EQ(std::u16string(TranscodeToXml(std::string(3000, 'a').c_str())).size(), 2047u);
}
