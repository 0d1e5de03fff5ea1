/*
 * Builds CSV tables and small XML documents as strings. XmlElement makes self-closing elements,
 * which XmlDocument can take as its children.
 */
#include "tools/TextFixtures.h"

namespace fixtures {

std::string CsvText(const std::vector<std::vector<std::string>>& rows, char separator)
{
    std::string out;
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            // Fields are joined without quoting, so a field must not hold the separator or a line
            // break.
            if (i) out += separator;
            out += row[i];
        }
        out += "\r\n";
    }
    return out;
}

std::string XmlElement(const std::string& name,
                       const std::vector<std::pair<std::string, std::string>>& attributes)
{
    std::string out = "<" + name;
    for (const auto& [key, value] : attributes) {
        out += " " + key + "=\"";
        for (char c : value) {
            // Escaping one character at a time keeps the ampersands it adds from being escaped
            // again: a<b becomes a&lt;b. Values stand in double quotes, so an apostrophe can pass
            // unchanged.
            switch (c) {
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                case '"':
                    out += "&quot;";
                    break;
                default:
                    out += c;
            }
        }
        out += "\"";
    }
    return out + "/>";
}

std::string XmlDocument(const std::string& root, const std::vector<std::string>& children)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">\n";
    // Children are inserted as markup, unescaped, each on its own indented line.
    for (const auto& c : children) out += "  " + c + "\n";
    return out + "</" + root + ">\n";
}

}  // namespace fixtures
