#include "text/TextScroll.h"

#include <algorithm>

void CScrollAxis::SetScrollRange(int64_t n, int64_t v) {
  nContent = std::max<int64_t>(n, 0);
  nVisible = std::max<int64_t>(v, 0);
  nScale = static_cast<int>((nContent > 0 ? nContent - 1 : 0) / BAR_LIMIT + 1);
  const int64_t last = LastOffset();
  nMax = static_cast<int>((last + nScale - 1) / nScale);
  nPage = static_cast<int>(std::max<int64_t>(nVisible / nScale, 1));
  SetOffset(nOffset);
}

bool CScrollAxis::SetOffset(int64_t offset) {
  const int64_t last = LastOffset();
  const int64_t old = nOffset;
  nOffset = std::clamp<int64_t>(offset, 0, last);
  // The last page has a position of its own even when it does not start on a scale step.
  const int scale = std::max(nScale, 1);
  nPos = nOffset == last ? static_cast<int>((last + scale - 1) / scale) : static_cast<int>(nOffset / scale);
  return nOffset != old;
}

bool CScrollAxis::Command(ScrollCode code, int thumb) {
  const int64_t scale = std::max(nScale, 1);
  switch (code) {
    case SB_LINEUP: return SetOffset(nOffset - scale);
    case SB_LINEDOWN: return SetOffset(nOffset + scale);
    case SB_PAGEUP: return SetOffset(nOffset - std::max<int64_t>(nPage, 1) * scale);
    case SB_PAGEDOWN: return SetOffset(nOffset + std::max<int64_t>(nPage, 1) * scale);
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      if (thumb == nPos) return false;
      return SetOffset(thumb >= nMax ? LastOffset() : int64_t(thumb) * scale);
    case SB_TOP: return SetOffset(0);
    case SB_BOTTOM: return SetOffset(LastOffset());
  }
  return false;
}
