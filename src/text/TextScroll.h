#pragma once
// The text view's scroll arithmetic: scaled ranges that never exceed 32767 units, and the
// scroll-bar commands of both bars.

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
  int nPos = 0;
  int nScale = 0;
  int nMax = 0;
  int nPage = 0;

  // Sets scale, maximum and page for n units of content of which v are visible.
  void SetScrollRange(int n, int v);
  // The vertical bar's commands; true when the position changed.
  bool VerticalCommand(ScrollCode code, int thumb = 0);
  // The horizontal bar's commands; true when the position changed.
  bool HorizontalCommand(ScrollCode code, int thumb = 0);
  // The last position line and page down may reach on the vertical bar.
  int VerticalLimit() const { return nMax - nPage + 1; }
  int HorizontalLimit() const { return nMax - nPage; }
  // The scroll bar's own range: the furthest position its thumb can show.
  int BarMaximum() const {
    const int m = nMax - (nPage > 0 ? nPage - 1 : 0);
    return m > 0 ? m : 0;
  }
};
