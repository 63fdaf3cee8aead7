/*
 * Builds an XmlElement tree from expat's callbacks and answers queries on it. ParseXml hands a
 * Builder to expat as user data. OnStart fills the root or appends a child to the innermost open
 * element and pushes it onto open. OnEnd pops that element, and OnText appends character data to
 * the innermost open element. Descendants then walks the finished tree depth-first through
 * Collect.
 */
#include "support/xml_document.h"

#include <expat.h>

namespace plenvo::testing {
namespace {

struct Builder {
  XmlElement root;
  // Pointers into children vectors stay valid: only the innermost open element gains children, and
  // its earlier children are already closed and off this stack.
  std::vector<XmlElement*> open;
};

void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& builder = *static_cast<Builder*>(data);
  XmlElement* element = nullptr;
  if (builder.open.empty()) {
    element = &builder.root;
  } else {
    builder.open.back()->children.emplace_back();
    element = &builder.open.back()->children.back();
  }
  element->name = name;
  for (const XML_Char** a = attributes; *a != nullptr; a += 2) element->attributes[a[0]] = a[1];
  builder.open.push_back(element);
}

void OnEnd(void* data, const XML_Char*) { static_cast<Builder*>(data)->open.pop_back(); }

void OnText(void* data, const XML_Char* text, int length) {
  auto& builder = *static_cast<Builder*>(data);
  // Expat may deliver one run of character data in several calls, so pieces are appended; text
  // outside any element is dropped.
  if (!builder.open.empty()) builder.open.back()->text.append(text, static_cast<size_t>(length));
}

void Collect(const XmlElement& element, const std::string& name,
             std::vector<const XmlElement*>& found) {
  for (const auto& child : element.children) {
    // Preorder: a match is listed before anything inside it, and matches nested in a match are
    // listed too.
    if (child.name == name) found.push_back(&child);
    Collect(child, name, found);
  }
}

}  // namespace

std::string XmlElement::Attribute(const std::string& attribute) const {
  const auto found = attributes.find(attribute);
  return found == attributes.end() ? "<none>" : found->second;
}

std::vector<const XmlElement*> XmlElement::Descendants(const std::string& elementName) const {
  std::vector<const XmlElement*> found;
  Collect(*this, elementName, found);
  return found;
}

XmlParse ParseXml(std::string_view bytes) {
  Builder builder;
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &builder);
  XML_SetElementHandler(parser, OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser, OnText);
  XmlParse parse;
  // The whole input goes in one call marked final, so unclosed elements are reported here.
  parse.ok = XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
  if (!parse.ok) {
    parse.error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                  std::to_string(XML_GetCurrentLineNumber(parser));
  }
  XML_ParserFree(parser);
  // The tree is kept even when parsing fails, holding whatever was built before the error.
  parse.root = std::move(builder.root);
  return parse;
}

}  // namespace plenvo::testing
