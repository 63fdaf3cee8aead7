#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plenvo::testing {

// A DXF drawing for a test, written line by line in exactly the order the test gives, so a
// fixture can be as odd or as broken as the test needs (padded codes, groups out of order, a
// section that never ends). Lines come in either of two spellings:
//   Groups("0|LINE|8|0|10|1")      every field one line, as written;
//   Lines({"0", "LINE", "8", name})  one line per string, for values made at run time or
//                                    holding a '|'.
// The text has LF or CR LF after every line, the last one included.
class DxfBuilder {
 public:
  using Strings = std::vector<std::string>;

  // Group lines as written.
  DxfBuilder& Groups(std::string_view pipes) {
    if (pipes.empty()) return *this;
    for (std::size_t start = 0;;) {
      const std::size_t bar = pipes.find('|', start);
      lines_.emplace_back(pipes.substr(start, bar - start));
      if (bar == std::string_view::npos) return *this;
      start = bar + 1;
    }
  }
  DxfBuilder& Lines(const Strings& lines) {
    lines_.insert(lines_.end(), lines.begin(), lines.end());
    return *this;
  }
  DxfBuilder& Append(const DxfBuilder& part) { return Lines(part.lines_); }
  DxfBuilder& operator+=(const DxfBuilder& part) { return Append(part); }

  // 0 SECTION, 2 name, the body, 0 ENDSEC. A body too long to hold goes between BeginSection
  // and EndSection, written out apart.
  DxfBuilder& Section(std::string_view name, std::string_view body) {
    return BeginSection(name).Groups(body).EndSection();
  }
  DxfBuilder& Section(std::string_view name, const DxfBuilder& body) {
    return BeginSection(name).Append(body).EndSection();
  }
  DxfBuilder& BeginSection(std::string_view name) {
    return Lines({"0", "SECTION", "2", std::string(name)});
  }
  DxfBuilder& EndSection() { return Groups("0|ENDSEC"); }

  // The HEADER section: $ACADVER, then any other variables ("9|$DWGCODEPAGE|3|ANSI_932").
  DxfBuilder& Header(std::string_view acadVersion, std::string_view variables = {}) {
    DxfBuilder body;
    body.Groups("9|$ACADVER|1").Lines({std::string(acadVersion)}).Groups(variables);
    return Section("HEADER", body);
  }

  // A TABLES section with one LAYER table: the table's own groups (handle, subclass, count),
  // then the entries ("0|LAYER|2|WIRE|62|3").
  DxfBuilder& LayerTable(std::string_view entries, std::string_view tableGroups = {}) {
    DxfBuilder body;
    body.Groups("0|TABLE|2|LAYER").Groups(tableGroups).Groups(entries).Groups("0|ENDTAB");
    return Section("TABLES", body);
  }

  // A LAYER entry: 0 LAYER, 2 name, its groups.
  DxfBuilder& Layer(std::string_view name, const Strings& groups = {}) {
    return Lines({"0", "LAYER", "2", std::string(name)}).Lines(groups);
  }
  // An entity: 0 kind, its groups.
  DxfBuilder& Entity(std::string_view kind, const Strings& groups = {}) {
    return Lines({"0", std::string(kind)}).Lines(groups);
  }

  DxfBuilder& Eof() { return Groups("0|EOF"); }

  // The parts one after the other.
  friend DxfBuilder operator+(DxfBuilder first, const DxfBuilder& second) {
    first.Append(second);
    return first;
  }

  bool empty() const { return lines_.empty(); }
  const Strings& lines() const { return lines_; }
  Strings& lines() { return lines_; }

  // Every line followed by the line end.
  std::string Text(std::string_view lineEnd = "\n") const {
    std::string text;
    for (const std::string& line : lines_) text.append(line).append(lineEnd);
    return text;
  }
  std::string CrLfText() const { return Text("\r\n"); }

 private:
  Strings lines_;
};

}  // namespace plenvo::testing
