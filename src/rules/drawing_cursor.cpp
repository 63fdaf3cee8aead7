/*
 * Ties the cursor's window to its reader's buffer reuse and raises the cursor's two failures.
 */
#include "rules/drawing_cursor.h"

#include <string>

#include "rules/shown_value.h"
#include "text/failure.h"

namespace plenvo {

DrawingCursor::DrawingCursor(LineReader& reader) : reader_(reader) {
  window_.Clear();
  // The window copies its borrowed slots just before the reader refills its buffer, so its views
  // never dangle; the destructor removes this hook.
  reader_.SetBeforeReuse([this] { window_.Detach(); });
}

DrawingCursor::~DrawingCursor() { reader_.SetBeforeReuse(nullptr); }

void DrawingCursor::ThrowAtEnd() const {
  throw Failure(FailureSubject::Drawing,
                OfValue(FailureKind::EndsAfterGroup, ShownValue(window_.Slot(1))));
}

void DrawingCursor::ThrowTooManyLines() {
  throw Failure(FailureSubject::Drawing, OfKind(FailureKind::TooManyLines, kMostLines));
}

}  // namespace plenvo
