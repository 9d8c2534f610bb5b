#include "text/TextScroll.h"

#include <algorithm>
#include <cstdint>

namespace {

// a / b rounded up, for a >= 0 and b > 0, without the overflow of a + b - 1.
int64_t CeilDiv(int64_t a, int64_t b) { return a / b + (a % b != 0); }

// offset + step, held within the type's range (offsets far beyond the content are clamped anyway).
int64_t SaturatingAdd(int64_t offset, int64_t step) {
  int64_t sum;
  if (__builtin_add_overflow(offset, step, &sum)) return step < 0 ? INT64_MIN : INT64_MAX;
  return sum;
}

}  // namespace

void CScrollAxis::SetScrollRange(int64_t n, int64_t v) {
  nContent = std::max<int64_t>(n, 0);
  nVisible = std::max<int64_t>(v, 0);
  nScale = (nContent > 0 ? nContent - 1 : 0) / BAR_LIMIT + 1;
  nMax = static_cast<int>(CeilDiv(LastOffset(), nScale));
  nPage = static_cast<int>(std::clamp<int64_t>(nVisible / nScale, 1, BAR_LIMIT));
  SetOffset(nOffset);
}

bool CScrollAxis::SetOffset(int64_t offset) {
  const int64_t last = LastOffset();
  const int64_t old = nOffset;
  nOffset = std::clamp<int64_t>(offset, 0, last);
  // The last page has a position of its own even when it does not start on a scale step.
  const int64_t scale = std::max<int64_t>(nScale, 1);
  nPos = static_cast<int>(nOffset == last ? CeilDiv(last, scale) : nOffset / scale);
  return nOffset != old;
}

bool CScrollAxis::Command(ScrollCode code, int thumb) {
  const int64_t scale = std::max<int64_t>(nScale, 1);
  // A page of bar positions is at most the visible units, or one scale step.
  const int64_t page = std::max<int64_t>(nPage, 1) * scale;
  switch (code) {
    case SB_LINEUP: return SetOffset(SaturatingAdd(nOffset, -scale));
    case SB_LINEDOWN: return SetOffset(SaturatingAdd(nOffset, scale));
    case SB_PAGEUP: return SetOffset(SaturatingAdd(nOffset, -page));
    case SB_PAGEDOWN: return SetOffset(SaturatingAdd(nOffset, page));
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      if (thumb == nPos) return false;
      return SetOffset(thumb >= nMax ? LastOffset() : int64_t(std::max(thumb, 0)) * scale);
    case SB_TOP: return SetOffset(0);
    case SB_BOTTOM: return SetOffset(LastOffset());
  }
  return false;
}
