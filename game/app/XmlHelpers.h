#pragma once
// The bridge between the game's narrow strings and the XML parser's 16-bit text: names turned
// into parser text, and an element's attributes read as integers or strings. Narrow names are
// Windows-1252 and transcoded by name, never through the process locale. Main thread only, and
// only while the parser is initialised (XMLPlatformUtils::Initialize).

#include <cstdint>
#include <string>

#include <xercesc/dom/DOMElement.hpp>

// The name as parser text in one shared buffer of 2048 units (at most 2047 characters); every
// call overwrites it.
const XMLCh* TranscodeToXml(const char* text);

// An absent or non-numeric attribute reads as 0.
int32_t XmlGetIntAttribute(const xercesc::DOMElement* element, const char* name);
// Sign kind: 1 when the text begins with '+', 2 with '-', 0 otherwise.
int32_t XmlGetSignedIntAttribute(const xercesc::DOMElement* element, const char* name, int32_t& signKind);
// The attribute's text in UTF-8; empty when absent.
void XmlGetStringAttribute(std::string& out, const xercesc::DOMElement* element, const char* name);
// The attribute's 16-bit text as it stands.
void XmlGetTextAttribute(std::u16string& out, const xercesc::DOMElement* element, const char* name);
