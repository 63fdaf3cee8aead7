#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace plenvo {

// UTF-16 text written in place, wherever its memory lives: a string, or a block that the
// clipboard takes over. Decoders ask for room, write into it and say how much of it they used,
// so the text is never copied on its way.
class Utf16Output {
 public:
  virtual ~Utf16Output() = default;
  // The text will be about this many units long: room for it in one allocation up front.
  virtual void Reserve(std::size_t units) = 0;
  // Room for at least `units` more units after the text written so far; valid until the next
  // call. Throws when there is no memory for it.
  virtual char16_t* Room(std::size_t units) = 0;
  // The first `units` units of the last room hold text now.
  virtual void Commit(std::size_t units) = 0;
};

// The text in a string.
class Utf16String final : public Utf16Output {
 public:
  void Reserve(std::size_t units) override { text_.reserve(units); }
  char16_t* Room(std::size_t units) override {
    text_.resize(used_ + units);
    return text_.data() + used_;
  }
  void Commit(std::size_t units) override {
    used_ += units;
    text_.resize(used_);
  }
  // The text; the output is empty afterwards.
  std::u16string Take() {
    text_.resize(used_);
    used_ = 0;
    return std::move(text_);
  }

 private:
  std::u16string text_;
  std::size_t used_ = 0;
};

}  // namespace plenvo
