// The scroll arithmetic: an exact offset into the content, mirrored by scaled bar positions.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "text/TextScroll.h"

namespace {

TEST(ScrollRange, ScaledSoNoRangeExceeds32767) {
  struct Case {
    int64_t n, v;
    int scale, max, page;
  } cases[] = {
      {10, 4, 1, 6, 4},
      {2, 7, 1, 0, 7},
      {32767, 30, 1, 32737, 30},
      {32768, 30, 2, 16369, 15},       // (32768 - 30) / 2, rounded up
      {40000, 30, 2, 19985, 15},
      {2000000, 40, 62, 32258, 1},     // a page of fewer lines than a unit is still one unit
      {100000000, 37, 3052, 32766, 1},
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

// Every way to the end shows the last page exactly: the last unit at the bottom.
TEST(ScrollRange, TheLastPageIsReachedExactlyAtAnySize) {
  for (int64_t n : {int64_t(1), int64_t(36), int64_t(37), int64_t(38), int64_t(32767), int64_t(32768), int64_t(32769),
                    int64_t(40000), int64_t(500001), int64_t(1000000), int64_t(100000000)}) {
    const int64_t v = 37;
    const int64_t last = n > v ? n - v : 0;
    CScrollAxis axis;
    axis.SetScrollRange(n, v);
    EXPECT_EQ(axis.LastOffset(), last) << n;

    axis.Command(SB_BOTTOM);
    EXPECT_EQ(axis.nOffset, last) << n;
    EXPECT_EQ(axis.nPos, axis.nMax) << n;

    axis.Command(SB_TOP);
    axis.Command(SB_THUMBTRACK, axis.nMax);
    EXPECT_EQ(axis.nOffset, last) << "thumb " << n;

    axis.Command(SB_TOP);
    for (int i = 0; i < 40000 && axis.Command(SB_PAGEDOWN); ++i) {}
    EXPECT_EQ(axis.nOffset, last) << "page down " << n;
    EXPECT_FALSE(axis.Command(SB_LINEDOWN)) << n;  // never past the end
    EXPECT_EQ(axis.nOffset, last);

    axis.Command(SB_TOP);
    for (int i = 0; i < 40000 && axis.Command(SB_LINEDOWN); ++i) {}
    EXPECT_EQ(axis.nOffset, last) << "line down " << n;
  }
}

TEST(ScrollCommands, StepsInUnitsOfTheScale) {
  // 40000 lines, 30 in sight: two lines a unit, a page of 15 units.
  struct Case {
    int64_t offset;
    ScrollCode code;
    int thumb;
    int64_t expected;
    bool changed;
  } cases[] = {
      {0, SB_LINEUP, 0, 0, false},      {10, SB_LINEUP, 0, 8, true},          {1, SB_LINEUP, 0, 0, true},
      {10, SB_LINEDOWN, 0, 12, true},   {39969, SB_LINEDOWN, 0, 39970, true}, {100, SB_PAGEUP, 0, 70, true},
      {100, SB_PAGEDOWN, 0, 130, true}, {0, SB_THUMBTRACK, 100, 200, true},   {0, SB_THUMBPOSITION, 0, 0, false},
      {500, SB_TOP, 0, 0, true},        {0, SB_BOTTOM, 0, 39970, true},       {39970, SB_BOTTOM, 0, 39970, false},
  };
  for (const Case& c : cases) {
    CScrollAxis axis;
    axis.SetScrollRange(40000, 30);
    axis.SetOffset(c.offset);
    EXPECT_EQ(axis.Command(c.code, c.thumb), c.changed) << c.offset << " " << c.code;
    EXPECT_EQ(axis.nOffset, c.expected) << c.offset << " " << c.code;
  }
}

// Content of any size, however absurd, keeps the bar in range and every command exact.
TEST(ScrollRange, ExtremeSizesNeverOverflow) {
  constexpr int64_t BIG = INT64_MAX;
  struct Case {
    int64_t n, v;
  } cases[] = {{BIG, 0}, {BIG, 1}, {BIG, 40}, {BIG - 1, BIG / 2}, {BIG, BIG}, {int64_t(1) << 62, 3}, {40, BIG}};
  for (const Case& c : cases) {
    CScrollAxis axis;
    axis.SetScrollRange(c.n, c.v);
    const int64_t last = c.n > c.v ? c.n - c.v : 0;
    EXPECT_EQ(axis.LastOffset(), last) << c.n << " " << c.v;
    EXPECT_LE(axis.nMax, 32767);
    EXPECT_GE(axis.nPage, 1);
    EXPECT_LE(axis.nPage, 32767);
    axis.Command(SB_BOTTOM);
    EXPECT_EQ(axis.nOffset, last);
    EXPECT_EQ(axis.nPos, axis.nMax);
    axis.Command(SB_LINEDOWN);
    axis.Command(SB_PAGEDOWN);
    EXPECT_EQ(axis.nOffset, last);
    axis.Command(SB_PAGEUP);
    EXPECT_GE(axis.nOffset, 0);
    axis.Command(SB_TOP);
    axis.Command(SB_LINEUP);
    EXPECT_EQ(axis.nOffset, 0);
    axis.Command(SB_LINEDOWN);
    EXPECT_EQ(axis.nOffset, std::min(axis.nScale, last));
    if (axis.nMax > 1) {
      axis.Command(SB_THUMBTRACK, axis.nMax - 1);
      EXPECT_EQ(axis.nOffset, int64_t(axis.nMax - 1) * axis.nScale);
      EXPECT_LT(axis.nOffset, last);
    }
    axis.Command(SB_THUMBTRACK, INT_MIN);
    EXPECT_EQ(axis.nOffset, 0);
  }
}

TEST(ScrollRange, ShrinkingContentPullsTheOffsetBack) {
  CScrollAxis axis;
  axis.SetScrollRange(1000, 20);
  axis.Command(SB_BOTTOM);
  axis.SetScrollRange(100, 20);
  EXPECT_EQ(axis.nOffset, 80);
  axis.SetScrollRange(5, 20);  // everything in sight
  EXPECT_EQ(axis.nOffset, 0);
  EXPECT_EQ(axis.nMax, 0);
  EXPECT_FALSE(axis.Command(SB_LINEDOWN));
}

}  // namespace
