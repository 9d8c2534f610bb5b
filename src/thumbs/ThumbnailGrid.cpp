#include "thumbs/ThumbnailGrid.h"

#include <algorithm>
#include <cstdio>

namespace {

// A rectangle given by its left, top and exclusive right and bottom edges.
QRect Edges(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

}  // namespace

GridMetrics GridMetrics::ForSize(int thumbWidth) {
  GridMetrics m;
  if (std::find(std::begin(THUMBNAIL_SIZES), std::end(THUMBNAIL_SIZES), thumbWidth) == std::end(THUMBNAIL_SIZES))
    return m;
  // The cell keeps the standard cell's margins around a 4:3 box.
  m.thumbWidth = thumbWidth;
  m.thumbHeight = thumbWidth * 3 / 4;
  m.cellWidth = m.thumbWidth + (CELL_WIDTH - THUMB_MAX_WIDTH);
  m.cellHeight = m.thumbHeight + (CELL_HEIGHT - THUMB_MAX_HEIGHT);
  return m;
}

QSize ThumbnailSize(int width, int height, const GridMetrics& m) {
  if (width <= 0 || height <= 0) return QSize(0, 0);
  if (width < m.thumbWidth && height < m.thumbHeight) return QSize(width, height);
  const double ratio = static_cast<double>(height) / width;
  const double boxRatio = static_cast<double>(m.thumbHeight) / m.thumbWidth;
  // A very thin picture keeps at least one pixel across, or there would be nothing to show.
  if (ratio < boxRatio) return QSize(m.thumbWidth, std::max(1, static_cast<int>(m.thumbWidth * ratio)));
  return QSize(std::max(1, static_cast<int>(static_cast<double>(m.thumbHeight) * width / height)), m.thumbHeight);
}

int FirstScreenCount(QSize client, const GridMetrics& m) {
  if (client.width() <= 0 || client.height() < 0) return 0;
  return (client.width() / m.cellWidth) * (client.height() / m.cellHeight + 1);
}

std::string ProgressText(int i, int n) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2d%% complete", n > 0 ? static_cast<int>(static_cast<long long>(i) * 100 / n) : 0);
  return text;
}

int GridColumns(int clientWidth, const GridMetrics& m) { return clientWidth > 0 ? clientWidth / m.cellWidth : 0; }

int GridRows(int cells, int columns) { return columns > 0 ? cells / columns + 1 : 0; }

QSize GridTotalSize(int cells, int columns, const GridMetrics& m) {
  return QSize(columns * m.cellWidth, GridRows(cells, columns) * m.cellHeight);
}

QRect GridCellRect(int index, int columns, QPoint scroll, const GridMetrics& m) {
  if (columns <= 0) return QRect();
  return QRect((index % columns) * m.cellWidth - scroll.x(), (index / columns) * m.cellHeight - scroll.y(), m.cellWidth,
               m.cellHeight);
}

int GridHitTest(QPoint p, QPoint scroll, int columns, int cells, const GridMetrics& m) {
  if (columns <= 0) return -1;
  const int x = p.x() + scroll.x();
  const int y = p.y() + scroll.y();
  if (x < 0 || y < 0 || x >= columns * m.cellWidth) return -1;
  const long long index = static_cast<long long>(columns) * (y / m.cellHeight) + x / m.cellWidth;
  return index < cells ? static_cast<int>(index) : -1;
}

CellRects CellRectsAt(QPoint topLeft, const GridMetrics& m) {
  const int x = topLeft.x();
  const int y = topLeft.y();
  const int right = x + m.cellWidth;
  const int bottom = y + m.cellHeight;
  CellRects r;
  r.cell = Edges(x, y, right, bottom);
  r.frame = Edges(x + 2, y + 2, right - 2, bottom - 2);
  r.interior = Edges(x + 3, y + 3, right - 3, bottom - 3);
  r.caption = Edges(x + 3, bottom - 19, right - 3, bottom - 3);
  r.captionText = Edges(x + 5, bottom - 18, right - 5, bottom - 4);
  r.description = Edges(x + 3, bottom - 30, right - 3, bottom - 19);
  r.picture = Edges(x + 7, y + 9, x + 7 + m.thumbWidth, y + 8 + m.thumbHeight);
  return r;
}

QPointF ThumbnailPosition(const QRect& pictureArea, QSize thumb) {
  const double w = pictureArea.width();
  const double h = pictureArea.height();
  const double x = pictureArea.left() + (thumb.width() <= w ? (w - thumb.width()) * 0.5 : 0.0);
  const double y = pictureArea.top() + (thumb.height() <= h ? (h - thumb.height()) * 0.5 : 0.0);
  return QPointF(x, y);
}
