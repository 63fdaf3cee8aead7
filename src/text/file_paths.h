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

// directory + separator + name, the separator never doubled. A drive root on Windows ("C:\")
// is cut to its drive ("C:"); any other directory that ends in its separator (a share's root
// "\\server\share\", "/" elsewhere) loses that one separator. A share root is never cut to
// its first two characters: "\\server\share\" + "A.DXF" is "\\server\share\A.DXF".
template <class String>
String JoinDirectoryAndName(const String& directory, const String& name,
                            PathStyle style = kNativePathStyle) {
  using Char = typename String::value_type;
  const Char separator = style == PathStyle::Windows ? Char('\\') : Char('/');
  String joined = directory;
  if (!joined.empty() && joined.back() == separator) {
    const bool driveRoot =
        style == PathStyle::Windows && joined.size() == 3 && joined[1] == Char(':');
    if (driveRoot) {
      joined.resize(2);
    } else {
      joined.pop_back();
    }
  }
  joined += separator;
  joined += name;
  return joined;
}

}  // namespace plenvo
