#include "dxf/modern_reader.h"

#include "dxf/drawing_context.h"
#include "dxf/section_walk.h"

namespace plenvo {

class ModernReader::Impl {
 public:
  Impl(const PenSetup& pens, const CodePage& records, PrimitiveSink& sink, ProgressHook progress)
      : context(pens, records, sink), walk(context, std::move(progress)) {}

  DrawContext context;
  SectionWalk walk;
};

ModernReader::ModernReader(const PenSetup& pens, const CodePage& records, PrimitiveSink& sink,
                           ProgressHook progress)
    : impl_(std::make_unique<Impl>(pens, records, sink, std::move(progress))) {}

ModernReader::~ModernReader() = default;

void ModernReader::Read(LineReader& input) { impl_->walk.Read(input); }

const PassedOver& ModernReader::passedOver() const { return impl_->context.passedOver; }

std::int64_t ModernReader::lines() const { return impl_->walk.lines(); }

std::int64_t ModernReader::replacedCharacters() const {
  return impl_->context.replacedCharacters();
}

}  // namespace plenvo
