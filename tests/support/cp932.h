#pragma once

#include <optional>
#include <stdexcept>

#include "text/code_page.h"

namespace plenvo::testing {

// The code page of the systems the program is made for, whatever this system's own is.
inline CodePage Cp932() {
  const std::optional<CodePage> page = CodePage::Named("CP932");
  if (!page) throw std::runtime_error("this system cannot convert CP932");
  return *page;
}

// The words of a settings file as CP932 bytes, written by hand so that fixtures do not depend
// on the conversion under test.
namespace cp932 {
inline constexpr const char* kWire = "\x83\x8F\x83\x43\x83\x84";                // ワイヤ
inline constexpr const char* kBus = "\x83\x6F\x83\x58";                         // バス
inline constexpr const char* kSolid = "\x8E\xC0\x90\xFC";                       // 実線
inline constexpr const char* kDotted = "\x93\x5F\x90\xFC";                      // 点線
inline constexpr const char* kDashed = "\x94\x6A\x90\xFC";                      // 破線
inline constexpr const char* kDashDot = "\x82\x50\x93\x5F\x8D\xBD\x90\xFC";     // １点鎖線
inline constexpr const char* kDashDotDot = "\x82\x51\x93\x5F\x8D\xBD\x90\xFC";  // ２点鎖線
inline constexpr const char* kColor = "\x83\x4A\x83\x89\x81\x5B";               // カラー
}  // namespace cp932

}  // namespace plenvo::testing
