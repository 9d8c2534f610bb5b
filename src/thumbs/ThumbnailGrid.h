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

// The size a decoded picture of W x H gets as a thumbnail: small pictures keep their
// size, others fit the 100 x 75 box keeping their shape (fractions cut off).
QSize ThumbnailSize(int width, int height);

// Cells the first screen of a client area can show, a partly visible last row included.
int FirstScreenCount(QSize client);

// "%.2d%% complete" for entry i of n (never reaches 100).
std::string ProgressText(int i, int n);

// Columns that fit the client width; 0 when narrower than one cell.
int GridColumns(int clientWidth);
// Rows of n cells in c columns, always one empty row more than a full last row needs.
int GridRows(int cells, int columns);
// The scrollable size of the grid.
QSize GridTotalSize(int cells, int columns);
// Rectangle of cell i in client coordinates with the scroll position (sx, sy).
QRect GridCellRect(int index, int columns, QPoint scroll);
// The cell under client point p, or -1.
int GridHitTest(QPoint p, QPoint scroll, int columns, int cells);

// The inner rectangles of a cell whose top-left corner is given.
struct CellRects {
  QRect cell;         // 114 x 119
  QRect frame;        // the one-pixel 3-D frame
  QRect interior;     // 108 x 113
  QRect caption;      // caption band at the bottom of the interior
  QRect captionText;  // where the name is drawn
  QRect description;  // the line above the caption
  QRect picture;      // 100 x 74 area the thumbnail is centred in
};
CellRects CellRectsAt(QPoint topLeft);

// Top-left corner of a thumbnail centred in the picture area (a side larger than the area
// starts at the area's edge).
QPointF ThumbnailPosition(const QRect& pictureArea, QSize thumb);
