#pragma once

#include <filesystem>
#include <string>

namespace plenvo {

// Paths as the platform spells them: wide on Windows, bytes elsewhere.
using PathString = std::filesystem::path::string_type;

enum class PathStyle { Windows, Posix };

#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif

// directory + separator + name. A directory that ends in its separator is a root: on Windows
// only its first two characters are kept (C:\ becomes C:), elsewhere the separator is dropped,
// so the separator is never doubled.
template <class String>
String JoinDirectoryAndName(const String& directory, const String& name,
                            PathStyle style = kNativePathStyle) {
  using Char = typename String::value_type;
  const Char separator = style == PathStyle::Windows ? Char('\\') : Char('/');
  String joined = directory;
  if (!joined.empty() && joined.back() == separator) {
    if (style == PathStyle::Windows) {
      joined = joined.substr(0, 2);
    } else {
      joined.pop_back();
    }
  }
  joined += separator;
  joined += name;
  return joined;
}

}  // namespace plenvo
