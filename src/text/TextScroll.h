#pragma once
// The text view's scroll arithmetic on one axis.
//
// The content is N units (lines, or line heights of pixels sideways) of which V are in
// sight. What is shown is kept exactly as an offset into the content, from 0 to the last
// page's start, max(N - V, 0), so the last page always ends with the last unit. The scroll
// bar only mirrors that offset in scaled positions, so its range never exceeds 32767.

#include <cstdint>

enum ScrollCode {
  SB_LINEUP,  // line left on the horizontal bar
  SB_LINEDOWN,
  SB_PAGEUP,
  SB_PAGEDOWN,
  SB_THUMBPOSITION,
  SB_THUMBTRACK,
  SB_TOP,  // left end
  SB_BOTTOM,  // right end
};

struct CScrollAxis {
  static constexpr int64_t BAR_LIMIT = 32767;

  int64_t nOffset = 0;   // first unit in sight
  int64_t nContent = 0;  // N
  int64_t nVisible = 0;  // V
  int nPos = 0;          // the bar's position
  int64_t nScale = 0;    // content units per bar position (0 before the first range)
  int nMax = 0;          // the bar's furthest position: the last page
  int nPage = 0;         // the bar's page, at least 1 once a range is set

  // Sets the content and the visible units; the offset stays, clamped to the last page.
  void SetScrollRange(int64_t n, int64_t v);
  // The start of the last page.
  int64_t LastOffset() const { return nContent > nVisible ? nContent - nVisible : 0; }
  // Moves the offset (clamped to 0 and the last page); true when it changed.
  bool SetOffset(int64_t offset);
  // A scroll-bar command; true when the offset changed.
  bool Command(ScrollCode code, int thumb = 0);
};
