#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plenvo {

struct StoredGroup {
  int code = 0;
  std::string value;
  std::int64_t line = 0;
};

struct Vertex {
  double x = 0, y = 0, bulge = 0;
  std::int64_t line = 0;
};

// One entity's own groups, whatever their order: application groups (102 {...}), extended
// data (1001 on) and embedded objects (101 on) left out. An LWPOLYLINE's vertices apart.
struct Entity {
  std::string kind;  // upper-cased
  std::int64_t line = 0;
  std::vector<StoredGroup> groups;
  std::vector<Vertex> vertices;
  bool truncated = false;  // the input ended inside it
  bool tooLarge = false;

  // The first group with the code, or nullptr.
  const StoredGroup* Find(int code) const;
  // The line of the first group with the code, or the entity's own line.
  std::int64_t LineOf(int code) const;
};

// The kind an LWPOLYLINE takes once it was drawn, or passed over, while it was read.
inline constexpr const char* kHandledLwPolyline = "LWPOLYLINE (handled)";

// The group's value as a number. Throws DrawingFailure when it is not one.
double NumberOf(const StoredGroup& group);
double NumberOr(const Entity& entity, int code, double fallback);
// The group's value rounded half to even. Throws DrawingFailure when it is not a number or does
// not fit in 32 bits.
std::int32_t IntegerOf(const StoredGroup& group);
std::int32_t IntegerOr(const Entity& entity, int code, std::int32_t fallback);

std::string UpperCased(std::string_view text);

}  // namespace plenvo
