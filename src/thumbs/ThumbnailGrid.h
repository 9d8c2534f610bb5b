#pragma once
// The arithmetic of the thumbnail grid: thumbnail sizes, columns and rows, the cell
// rectangles and their inner parts, the hit test and the progress text of a build.
// Plain functions, no widgets.

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <string>

inline constexpr int THUMB_MAX_WIDTH = 100;
inline constexpr int THUMB_MAX_HEIGHT = 75;
inline constexpr int CELL_WIDTH = 114;
inline constexpr int CELL_HEIGHT = 119;

// The thumbnail sizes offered (the width of the thumbnail box; the box is 4:3).
inline constexpr int THUMBNAIL_SIZES[] = {THUMB_MAX_WIDTH, 128, 192, 256};

// The measures of the grid for one thumbnail size: the box a thumbnail fits, and the cell
// around it with its frame, description line and caption band.
struct GridMetrics {
  int thumbWidth = THUMB_MAX_WIDTH;
  int thumbHeight = THUMB_MAX_HEIGHT;
  int cellWidth = CELL_WIDTH;
  int cellHeight = CELL_HEIGHT;
  // The metrics for a box of that width (one of THUMBNAIL_SIZES; anything else gives the
  // standard size).
  static GridMetrics ForSize(int thumbWidth);
};

// The size a decoded picture of W x H gets as a thumbnail: small pictures keep their
// size, others fit the box (100 x 75 by default) keeping their shape (fractions cut off).
QSize ThumbnailSize(int width, int height, const GridMetrics& m = GridMetrics());

// Cells the first screen of a client area can show, a partly visible last row included.
int FirstScreenCount(QSize client, const GridMetrics& m = GridMetrics());

// "%.2d%% complete" for entry i of n (never reaches 100).
std::string ProgressText(int i, int n);

// Columns that fit the client width; 0 when narrower than one cell.
int GridColumns(int clientWidth, const GridMetrics& m = GridMetrics());
// Rows of n cells in c columns, always one empty row more than a full last row needs.
int GridRows(int cells, int columns);
// The scrollable size of the grid.
QSize GridTotalSize(int cells, int columns, const GridMetrics& m = GridMetrics());
// Rectangle of cell i in client coordinates with the scroll position (sx, sy).
QRect GridCellRect(int index, int columns, QPoint scroll, const GridMetrics& m = GridMetrics());
// The cell under client point p, or -1.
int GridHitTest(QPoint p, QPoint scroll, int columns, int cells, const GridMetrics& m = GridMetrics());

// The inner rectangles of a cell whose top-left corner is given.
struct CellRects {
  QRect cell;         // 114 x 119 at the standard size
  QRect frame;        // the one-pixel 3-D frame
  QRect interior;     // 108 x 113
  QRect caption;      // caption band at the bottom of the interior
  QRect captionText;  // where the name is drawn
  QRect description;  // the line above the caption
  QRect picture;      // area the thumbnail is centred in: the box, one pixel shorter
};
CellRects CellRectsAt(QPoint topLeft, const GridMetrics& m = GridMetrics());

// Top-left corner of a thumbnail centred in the picture area (a side larger than the area
// starts at the area's edge).
QPointF ThumbnailPosition(const QRect& pictureArea, QSize thumb);
