#pragma once

#include <filesystem>
#include <string>
#include <string_view>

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

// The path as the user reads it, UTF-8.
inline std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The name ends in ".dxf", letters in any case: the drawings the program lists and converts.
template <class String>
bool HasDxfExtension(const String& name) {
  using Char = typename String::value_type;
  constexpr std::string_view kExtension = ".dxf";
  if (name.size() < kExtension.size()) return false;
  const std::size_t start = name.size() - kExtension.size();
  for (std::size_t i = 0; i < kExtension.size(); ++i) {
    Char c = name[start + i];
    if (c >= Char('A') && c <= Char('Z')) c = static_cast<Char>(c - Char('A') + Char('a'));
    if (c != static_cast<Char>(kExtension[i])) return false;
  }
  return true;
}

}  // namespace plenvo
