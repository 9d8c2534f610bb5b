// The arithmetic of the thumbnail grid: sizes, layout, hit test, inner rectangles.

#include <gtest/gtest.h>

#include "thumbs/ThumbnailGrid.h"

namespace {

TEST(ThumbnailGrid, ThumbnailSizeFitsTheBoxKeepingTheShape) {
  struct Row {
    int w, h, tw, th;
  };
  const Row rows[] = {
      {640, 480, 100, 75}, {3000, 2000, 100, 66}, {2000, 3000, 50, 75},  {99, 80, 92, 75},
      {32, 32, 32, 32},    {75, 100, 56, 75},     {150, 50, 100, 33},    {99, 74, 99, 74},
      {100, 10, 100, 10},  {10, 75, 10, 75},      {4000, 3000, 100, 75}, {0, 0, 0, 0},
      {0, 50, 0, 0},
      // A very thin picture keeps one pixel across.
      {1, 10000, 1, 75},   {10000, 1, 100, 1},
  };
  for (const Row& r : rows) {
    const QSize s = ThumbnailSize(r.w, r.h);
    EXPECT_EQ(s, QSize(r.tw, r.th)) << r.w << "x" << r.h;
  }
}

TEST(ThumbnailGrid, FirstScreenCountsAPartlyVisibleLastRow) {
  struct Row {
    QSize client;
    int count;
  };
  const Row rows[] = {
      {{600, 400}, 5 * 4},  // 3 full rows and part of a fourth
      {{600, 357}, 5 * 4},  // exactly three rows still counts the row below
      {{113, 500}, 0},      // narrower than one cell
      {{114, 0}, 1},
      {{0, 0}, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(FirstScreenCount(r.client), r.count) << r.client.width() << "x" << r.client.height();
}

TEST(ThumbnailGrid, ProgressTextNeverReachesAHundred) {
  EXPECT_EQ(ProgressText(0, 3), "00% complete");
  EXPECT_EQ(ProgressText(1, 3), "33% complete");
  EXPECT_EQ(ProgressText(2, 3), "66% complete");
  EXPECT_EQ(ProgressText(99999, 100000), "99% complete");
  EXPECT_EQ(ProgressText(5, 1000), "00% complete");
}

TEST(ThumbnailGrid, ColumnsRowsAndTotalSize) {
  EXPECT_EQ(GridColumns(600), 5);
  EXPECT_EQ(GridColumns(113), 0);
  EXPECT_EQ(GridColumns(114), 1);
  EXPECT_EQ(GridColumns(0), 0);
  struct Row {
    int cells, columns, rows, height;
  };
  const Row rows[] = {{12, 5, 3, 357}, {10, 5, 3, 357}, {9, 5, 2, 238}, {0, 5, 1, 119}, {1, 1, 2, 238}};
  for (const Row& r : rows) {
    EXPECT_EQ(GridRows(r.cells, r.columns), r.rows) << r.cells;
    EXPECT_EQ(GridTotalSize(r.cells, r.columns), QSize(r.columns * 114, r.height)) << r.cells;
  }
  EXPECT_EQ(GridTotalSize(12, 5).width(), 570);
}

TEST(ThumbnailGrid, CellRectanglesFollowTheScrollPosition) {
  EXPECT_EQ(GridCellRect(0, 5, {0, 0}), QRect(0, 0, 114, 119));
  EXPECT_EQ(GridCellRect(7, 5, {0, 0}), QRect(228, 119, 114, 119));
  EXPECT_EQ(GridCellRect(7, 5, {10, 100}), QRect(218, 19, 114, 119));
  EXPECT_TRUE(GridCellRect(3, 0, {0, 0}).isNull());
}

TEST(ThumbnailGrid, HitTest) {
  struct Row {
    QPoint p;
    QPoint scroll;
    int columns, cells, hit;
  };
  const Row rows[] = {
      {{569, 10}, {0, 0}, 5, 12, 4},    // the fifth column's last pixel
      {{570, 10}, {0, 0}, 5, 12, -1},   // right of the grid
      {{0, 0}, {0, 0}, 5, 12, 0},
      {{10, 119}, {0, 0}, 5, 12, 5},    // second row
      {{300, 240}, {0, 0}, 5, 12, -1},  // third row, column 2: no such cell
      {{300, 240}, {0, 0}, 5, 13, 12},
      {{10, 18}, {0, 100}, 5, 12, 0},   // scrolled: y 118 is still row 0
      {{10, 19}, {0, 100}, 5, 12, 5},   // y 119 is row 1
      {{120, 19}, {6, 100}, 5, 12, 6},  // x 126 is column 1
      {{10, 10}, {0, 0}, 0, 12, -1},    // nothing laid out
      {{-1, 10}, {0, 0}, 5, 12, -1},
  };
  for (const Row& r : rows)
    EXPECT_EQ(GridHitTest(r.p, r.scroll, r.columns, r.cells), r.hit) << r.p.x() << "," << r.p.y() << " scroll " << r.scroll.y();
}

TEST(ThumbnailGrid, InnerRectanglesOfACell) {
  const CellRects r = CellRectsAt({228, 119});
  EXPECT_EQ(r.cell, QRect(228, 119, 114, 119));
  EXPECT_EQ(r.frame, QRect(230, 121, 110, 115));
  EXPECT_EQ(r.interior, QRect(231, 122, 108, 113));
  EXPECT_EQ(r.caption, QRect(231, 219, 108, 16));
  EXPECT_EQ(r.captionText, QRect(233, 220, 104, 14));
  EXPECT_EQ(r.description, QRect(231, 208, 108, 11));
  EXPECT_EQ(r.picture, QRect(235, 128, 100, 74));
}

TEST(ThumbnailGrid, ThumbnailPositionCentresInThePictureArea) {
  const QRect area = CellRectsAt({0, 0}).picture;
  struct Row {
    QSize thumb;
    QPointF pos;
  };
  const Row rows[] = {
      {{100, 75}, {7, 9}},     // taller than the area: starts at its top
      {{32, 32}, {41, 30}},
      {{50, 75}, {32, 9}},
      {{100, 66}, {7, 13}},
      {{33, 20}, {40.5, 36}},
      {{0, 0}, {57, 46}},
  };
  for (const Row& r : rows) EXPECT_EQ(ThumbnailPosition(area, r.thumb), r.pos) << r.thumb.width() << "x" << r.thumb.height();
}

}  // namespace
