/*
 * Divides content by a whole scale to fit a scroll bar, then moves the position in those scaled
 * units. SetScrollRange has to run before the commands, since their limits come from the nMax and
 * nPage it sets.
 */
#include "text/TextScroll.h"

#include <algorithm>

void CScrollAxis::SetScrollRange(int n, int v) {
  // 40000 lines give a scale of 39999 / 32767 + 1 = 2 and an nMax of 19999 + 1 = 20000; no lines
  // give scale 1 and nMax 0.
  nScale = (n - 1) / 32767 + 1;
  nMax = (n - 1) / nScale + (n - 1) % nScale;
  if (nMax < 0) nMax = 0;
  // A range of one unit keeps the page it had.
  if (nMax > 0) nPage = v / nScale;
}

bool CScrollAxis::VerticalCommand(ScrollCode code, int thumb) {
  const int old = nPos;
  const int limit = VerticalLimit();
  switch (code) {
    case SB_LINEUP:
      if (nPos != 0) nPos -= 1;
      break;
    case SB_LINEDOWN:
      if (nPos < limit) nPos = std::min(nPos + 1, limit);
      break;
    case SB_PAGEUP:
      if (nPos != 0) nPos = std::max(nPos - nPage, 0);
      break;
    case SB_PAGEDOWN:
      if (nPos < limit) nPos = std::min(nPos + nPage, limit);
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: nPos = thumb; break;
    case SB_TOP: nPos = 0; break;
    case SB_BOTTOM:
      if (nPos < nMax - nPage) nPos = nMax - nPage;
      break;
  }
  return nPos != old;
}

bool CScrollAxis::HorizontalCommand(ScrollCode code, int thumb) {
  const int old = nPos;
  const int limit = HorizontalLimit();
  int pos = nPos;
  switch (code) {
    case SB_LINEUP: pos -= 1; break;
    case SB_LINEDOWN: pos += 1; break;
    case SB_PAGEUP: pos -= nPage; break;
    case SB_PAGEDOWN: pos += nPage; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = thumb; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = limit; break;
  }
  // A page larger than the range makes limit negative, so the max with 0 is applied last.
  pos = std::max(0, std::min(pos, limit));
  if (pos != old) nPos = pos;
  return nPos != old;
}
