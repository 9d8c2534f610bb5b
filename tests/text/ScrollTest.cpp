// The scroll arithmetic: scaled ranges and the commands of both bars.

#include <gtest/gtest.h>

#include "text/TextScroll.h"

namespace {

TEST(ScrollRange, ScaledSoNoRangeExceeds32767) {
  struct Case {
    int n, v;
    int scale, max, page;
  } cases[] = {
      {40000, 30, 2, 20000, 15},      // 39999 / 2 + 39999 mod 2
      {32767, 30, 1, 32766, 30},
      {32768, 30, 2, 16384, 15},  // 32767 / 2 + 32767 mod 2
      {2000000, 40, 62, 32261, 0},    // 1999999 / 62 + 1999999 mod 62; page 40 / 62
      {10, 4, 1, 9, 4},
      {2, 7, 1, 1, 7},
  };
  for (const Case& c : cases) {
    CScrollAxis axis;
    axis.SetScrollRange(c.n, c.v);
    EXPECT_EQ(axis.nScale, c.scale) << c.n;
    EXPECT_EQ(axis.nMax, c.max) << c.n;
    EXPECT_EQ(axis.nPage, c.page) << c.n;
    EXPECT_LE(axis.nMax, 32767);
  }
}

TEST(ScrollRange, OneUnitOrNoneKeepsThePage) {
  for (int n : {0, 1}) {
    CScrollAxis axis;
    axis.nPage = 9;
    axis.SetScrollRange(n, 30);
    EXPECT_EQ(axis.nMax, 0);
    EXPECT_EQ(axis.nPage, 9);
    EXPECT_EQ(axis.nScale, 1);
  }
}

TEST(ScrollCommands, VerticalTable) {
  // max 100, page 10: line and page down stop at 91, bottom goes to 90.
  struct Case {
    int pos;
    ScrollCode code;
    int thumb;
    int expected;
    bool changed;
  } cases[] = {
      {0, SB_LINEUP, 0, 0, false},
      {5, SB_LINEUP, 0, 4, true},
      {90, SB_LINEDOWN, 0, 91, true},
      {91, SB_LINEDOWN, 0, 91, false},
      {3, SB_PAGEUP, 0, 0, true},
      {0, SB_PAGEUP, 0, 0, false},
      {85, SB_PAGEDOWN, 0, 91, true},
      {91, SB_PAGEDOWN, 0, 91, false},
      {10, SB_THUMBTRACK, 40, 40, true},
      {40, SB_THUMBPOSITION, 40, 40, false},
      {50, SB_TOP, 0, 0, true},
      {10, SB_BOTTOM, 0, 90, true},
      {91, SB_BOTTOM, 0, 91, false},
  };
  for (const Case& c : cases) {
    CScrollAxis axis{c.pos, 1, 100, 10};
    EXPECT_EQ(axis.VerticalCommand(c.code, c.thumb), c.changed) << c.pos << " " << c.code;
    EXPECT_EQ(axis.nPos, c.expected) << c.pos << " " << c.code;
  }
}

TEST(ScrollCommands, HorizontalTable) {
  // max 50, page 20: right end and line right stop at 30, one short of the vertical limit.
  struct Case {
    int pos;
    ScrollCode code;
    int thumb;
    int expected;
  } cases[] = {
      {0, SB_LINEUP, 0, 0},     {29, SB_LINEDOWN, 0, 30}, {30, SB_LINEDOWN, 0, 30}, {25, SB_PAGEDOWN, 0, 30},
      {15, SB_PAGEUP, 0, 0},    {5, SB_THUMBTRACK, 44, 30}, {5, SB_THUMBTRACK, 12, 12}, {22, SB_TOP, 0, 0},
      {3, SB_BOTTOM, 0, 30},
  };
  for (const Case& c : cases) {
    CScrollAxis axis{c.pos, 1, 50, 20};
    axis.HorizontalCommand(c.code, c.thumb);
    EXPECT_EQ(axis.nPos, c.expected) << c.pos << " " << c.code;
  }
}

TEST(ScrollCommands, HorizontalWithNothingToScrollStaysAtZero) {
  CScrollAxis axis{0, 1, 5, 20};
  for (ScrollCode code : {SB_LINEDOWN, SB_PAGEDOWN, SB_BOTTOM}) {
    EXPECT_FALSE(axis.HorizontalCommand(code));
    EXPECT_EQ(axis.nPos, 0);
  }
}

TEST(ScrollBar, ThumbRangeShowsEveryReachablePosition) {
  EXPECT_EQ((CScrollAxis{0, 1, 100, 10}.BarMaximum()), 91);
  EXPECT_EQ((CScrollAxis{0, 1, 100, 0}.BarMaximum()), 100);
  EXPECT_EQ((CScrollAxis{0, 1, 5, 20}.BarMaximum()), 0);
}

}  // namespace
