#pragma once
// Builders of the text formats: CSV tables and small XML documents.

#include <string>
#include <utility>
#include <vector>

namespace fixtures {

// One line per row, fields joined by the separator, lines ended by CR LF as the game's tables are.
std::string CsvText(const std::vector<std::vector<std::string>>& rows, char separator = ';');

// <name a="1" b="x"/> with the attributes in order; values are escaped for XML.
std::string XmlElement(const std::string& name,
                       const std::vector<std::pair<std::string, std::string>>& attributes);

// A whole document around one root element and its children.
std::string XmlDocument(const std::string& root, const std::vector<std::string>& children);

}  // namespace fixtures
