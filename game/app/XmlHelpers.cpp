/*
 * Reads element attributes through the XML parser and converts them for the game. Attribute names
 * pass through one shared buffer, while numbers and narrow strings share one UTF-8 reader, so an
 * absent element or attribute ends as an empty text or 0.
 */
#include "game/app/XmlHelpers.h"

#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Holds one name at a time: a result of TranscodeToXml must be used before the next call replaces
// it.
XMLCh g_buffer[2048];

std::string Utf8Attribute(const xercesc::DOMElement* element, const char* name)
{
    if (!element) return {};
    const XMLCh* value = element->getAttribute(TranscodeToXml(name));
    if (!value || !*value) return {};
    xercesc::TranscodeToStr utf8(value, "UTF-8");
    const char* bytes = reinterpret_cast<const char*>(utf8.str());
    // Copied up to the first zero byte.
    return bytes ? std::string(bytes, strnlen(bytes, utf8.length())) : std::string();
}

int32_t Decimal(const std::string& text)
{
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    // Values beyond 32 bits stop at the limits: "3000000000" reads as 2147483647.
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace

const XMLCh* TranscodeToXml(const char* text)
{
    g_buffer[0] = 0;
    if (!text) return g_buffer;
    xercesc::TranscodeFromStr wide(reinterpret_cast<const XMLByte*>(text), std::strlen(text), "windows-1252");
    const XMLCh* units = wide.str();
    size_t n = 0;
    // Stops at 2047 units so that the terminator still fits; a longer name is cut.
    for (; units && n < wide.length() && n < 2047; ++n) g_buffer[n] = units[n];
    g_buffer[n] = 0;
    return g_buffer;
}

int32_t XmlGetIntAttribute(const xercesc::DOMElement* element, const char* name)
{
    return Decimal(Utf8Attribute(element, name));
}

int32_t XmlGetSignedIntAttribute(const xercesc::DOMElement* element, const char* name, int32_t& signKind)
{
    const std::string text = Utf8Attribute(element, name);
    // Only the very first character counts: "+5" gives kind 1 and value 5, " +5" gives kind 0 and
    // still 5.
    signKind = text.empty() ? 0 : text[0] == '+' ? 1 : text[0] == '-' ? 2 : 0;
    return Decimal(text);
}

void XmlGetStringAttribute(std::string& out, const xercesc::DOMElement* element, const char* name)
{
    out = Utf8Attribute(element, name);
}

void XmlGetTextAttribute(std::u16string& out, const xercesc::DOMElement* element, const char* name)
{
    out.clear();
    if (!element) return;
    const XMLCh* value = element->getAttribute(TranscodeToXml(name));
    if (value) out.assign(value, xercesc::XMLString::stringLen(value));
}
