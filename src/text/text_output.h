#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace plenvo {

// Text written in place, wherever its memory lives: a string, or a block that the clipboard
// takes over. Writers ask for room, write into it and say how much of it they used, so the
// text is never copied on its way. Unit is char16_t for UTF-16 and char for a code page's bytes.
template <typename Unit>
class TextOutput {
 public:
  virtual ~TextOutput() = default;
  // The text will be about this many units long: room for it in one allocation up front.
  virtual void Reserve(std::size_t units) = 0;
  // Room for at least `units` more units after the text written so far; valid until the next
  // call. Throws when there is no memory for it.
  virtual Unit* Room(std::size_t units) = 0;
  // The first `units` units of the last room hold text now.
  virtual void Commit(std::size_t units) = 0;
};

using Utf16Output = TextOutput<char16_t>;
using ByteOutput = TextOutput<char>;

// The text in a string.
template <typename Unit>
class TextString final : public TextOutput<Unit> {
 public:
  void Reserve(std::size_t units) override { text_.reserve(units); }
  Unit* Room(std::size_t units) override {
    text_.resize(used_ + units);
    return text_.data() + used_;
  }
  void Commit(std::size_t units) override {
    used_ += units;
    text_.resize(used_);
  }
  // The text; the output is empty afterwards.
  std::basic_string<Unit> Take() {
    text_.resize(used_);
    used_ = 0;
    return std::move(text_);
  }

 private:
  std::basic_string<Unit> text_;
  std::size_t used_ = 0;
};

using Utf16String = TextString<char16_t>;
using ByteString = TextString<char>;

}  // namespace plenvo
