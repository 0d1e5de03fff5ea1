#pragma once
// Writers of the interface's layout files: frames with their controls, a "Multiple" of frames
// by screen width, the play ground and the portrait binding, inside a document that names its
// resource file. Anchored values are written as given ("+40", "-120", "0").

#include <string>
#include <utility>
#include <vector>

namespace fixtures {

// One element with its attributes and child elements.
struct LayoutNode {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<LayoutNode> children;
};

std::string LayoutNodeText(const LayoutNode& node, int depth = 0);

// The document element "Interface" with a "resource" attribute (left out when empty).
std::string InterfaceLayout(const std::string& resource, const std::vector<LayoutNode>& elements);

LayoutNode LayoutFrame(const std::string& xmin, const std::string& ymin, const std::string& xmax,
                       const std::string& ymax, std::vector<LayoutNode> controls = {});
LayoutNode LayoutMultiple(std::vector<LayoutNode> frames);
LayoutNode LayoutPlayGround(const std::string& xmin, const std::string& ymin, const std::string& xmax,
                            const std::string& ymax);
// A control element at (x, y) with its name and picture resource (each left out when empty).
LayoutNode LayoutControl(const std::string& element, const std::string& x, const std::string& y,
                         const std::string& name = "", const std::string& res = "");
struct PortraitEntry {
    std::string name;
    int res, mres;
};
LayoutNode LayoutPortraitBinding(const std::vector<PortraitEntry>& entries);

}  // namespace fixtures
