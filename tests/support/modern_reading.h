#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/modern_reader.h"
#include "rules/pen_setup.h"
#include "text/code_page.h"
#include "text/line_reader.h"

namespace plenvo::testing {

// Pens that scale x, y and text heights by 1000 and map nothing.
inline PenSetup ThousandFold() {
  PenSetup pens;
  pens.scaleX = pens.scaleY = pens.scaleText = 1000.0f;
  return pens;
}

// Reads a drawing's text with the modern reader, handing each primitive to sink, the input in
// chunks of chunkBytes (small, so that lines cross the reader's buffer); the records' texts in
// the named code page. Returns what was passed over, as PassedOver::Lines() gives it.
inline std::vector<std::string> ReadModern(std::string_view text, PrimitiveSink& sink,
                                           const PenSetup& pens = ThousandFold(),
                                           const char* codePage = "CP932",
                                           std::size_t chunkBytes = 64) {
  ModernReader reader(pens, *CodePage::Named(codePage), sink);
  LineReader input(MemoryBytes(text), chunkBytes);
  reader.Read(input);
  return reader.passedOver().Lines();
}

}  // namespace plenvo::testing
