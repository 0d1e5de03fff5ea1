/*
 * Builds a tree of LayoutNode values and turns it into indented XML text. The Layout functions
 * make the nodes, InterfaceLayout puts them under a root, and LayoutNodeText writes the tree depth
 * first, a parent's opening tag before its children and its closing tag after them.
 */
#include "tools/InterfaceLayoutFiles.h"

#include "tools/TextFixtures.h"

namespace fixtures {

std::string LayoutNodeText(const LayoutNode& node, int depth)
{
    const std::string indent(size_t(depth) * 2, ' ');
    std::string open = XmlElement(node.name, node.attributes);
    // XmlElement closes the element itself: reopen it when there are children.
    if (node.children.empty()) return indent + open + "\n";
    // The last "/>" is the element's own end, so one inside an attribute value is not cut. Without
    // a match the text stays as XmlElement gave it.
    const size_t close = open.rfind("/>");
    if (close != std::string::npos) open = open.substr(0, close) + ">";
    std::string out = indent + open + "\n";
    // A level is two spaces: the children of a node at depth 1 are indented by 4, and its closing
    // tag returns to 2.
    for (const LayoutNode& child : node.children) out += LayoutNodeText(child, depth + 1);
    return out + indent + "</" + node.name + ">\n";
}

std::string InterfaceLayout(const std::string& resource, const std::vector<LayoutNode>& elements)
{
    LayoutNode root{"Interface", {}, elements};
    if (!resource.empty()) root.attributes.push_back({"resource", resource});
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + LayoutNodeText(root);
}

LayoutNode LayoutFrame(const std::string& xmin, const std::string& ymin, const std::string& xmax,
                       const std::string& ymax, std::vector<LayoutNode> controls)
{
    return {"Frame", {{"xmin", xmin}, {"ymin", ymin}, {"xmax", xmax}, {"ymax", ymax}}, std::move(controls)};
}

LayoutNode LayoutMultiple(std::vector<LayoutNode> frames) { return {"Multiple", {}, std::move(frames)}; }

LayoutNode LayoutPlayGround(const std::string& xmin, const std::string& ymin, const std::string& xmax,
                            const std::string& ymax)
{
    return {"PlayGround", {{"xmin", xmin}, {"ymin", ymin}, {"xmax", xmax}, {"ymax", ymax}}, {}};
}

LayoutNode LayoutControl(const std::string& element, const std::string& x, const std::string& y,
                         const std::string& name, const std::string& res)
{
    LayoutNode node{element, {{"x", x}, {"y", y}}, {}};
    // An empty string leaves the attribute out altogether instead of writing it empty.
    if (!name.empty()) node.attributes.push_back({"name", name});
    if (!res.empty()) node.attributes.push_back({"res", res});
    return node;
}

LayoutNode LayoutPortraitBinding(const std::vector<PortraitEntry>& entries)
{
    LayoutNode node{"PortraitBinding", {}, {}};
    for (const PortraitEntry& e : entries)
        node.children.push_back(
            {"character",
             {{"name", e.name}, {"res", std::to_string(e.res)}, {"mres", std::to_string(e.mres)}},
             {}});
    return node;
}

}  // namespace fixtures
