#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace plenvo::testing {

// An element of a parsed XML document: enough of a tree to check what a test wrote.
struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;  // the character data directly inside, joined
  std::vector<XmlElement> children;

  // The attribute's value, or "<none>" when it is missing (reads well in a failed expectation).
  std::string Attribute(const std::string& attribute) const;
  bool Has(const std::string& attribute) const { return attributes.count(attribute) != 0; }
  // Every element below this one with the name, in document order.
  std::vector<const XmlElement*> Descendants(const std::string& elementName) const;
};

// The document parsed by expat; ok is false and error says where when it is not well-formed.
struct XmlParse {
  bool ok = false;
  std::string error;
  XmlElement root;
};
XmlParse ParseXml(std::string_view bytes);

}  // namespace plenvo::testing
