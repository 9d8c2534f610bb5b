#include "thumbs/ThumbnailGrid.h"

#include <algorithm>
#include <cstdio>

namespace {

// A rectangle given by its left, top and exclusive right and bottom edges.
QRect Edges(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

}  // namespace

QSize ThumbnailSize(int width, int height) {
  if (width <= 0 || height <= 0) return QSize(0, 0);
  if (width < THUMB_MAX_WIDTH && height < THUMB_MAX_HEIGHT) return QSize(width, height);
  const double ratio = static_cast<double>(height) / width;
  // A very thin picture keeps at least one pixel across, or there would be nothing to show.
  if (ratio < 0.75) return QSize(THUMB_MAX_WIDTH, std::max(1, static_cast<int>(THUMB_MAX_WIDTH * ratio)));
  return QSize(std::max(1, static_cast<int>(static_cast<double>(THUMB_MAX_HEIGHT) * width / height)), THUMB_MAX_HEIGHT);
}

int FirstScreenCount(QSize client) {
  if (client.width() <= 0 || client.height() < 0) return 0;
  return (client.width() / CELL_WIDTH) * (client.height() / CELL_HEIGHT + 1);
}

std::string ProgressText(int i, int n) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2d%% complete", n > 0 ? static_cast<int>(static_cast<long long>(i) * 100 / n) : 0);
  return text;
}

int GridColumns(int clientWidth) { return clientWidth > 0 ? clientWidth / CELL_WIDTH : 0; }

int GridRows(int cells, int columns) { return columns > 0 ? cells / columns + 1 : 0; }

QSize GridTotalSize(int cells, int columns) {
  return QSize(columns * CELL_WIDTH, GridRows(cells, columns) * CELL_HEIGHT);
}

QRect GridCellRect(int index, int columns, QPoint scroll) {
  if (columns <= 0) return QRect();
  return QRect((index % columns) * CELL_WIDTH - scroll.x(), (index / columns) * CELL_HEIGHT - scroll.y(), CELL_WIDTH,
               CELL_HEIGHT);
}

int GridHitTest(QPoint p, QPoint scroll, int columns, int cells) {
  if (columns <= 0) return -1;
  const int x = p.x() + scroll.x();
  const int y = p.y() + scroll.y();
  if (x < 0 || y < 0 || x >= columns * CELL_WIDTH) return -1;
  const long long index = static_cast<long long>(columns) * (y / CELL_HEIGHT) + x / CELL_WIDTH;
  return index < cells ? static_cast<int>(index) : -1;
}

CellRects CellRectsAt(QPoint topLeft) {
  const int x = topLeft.x();
  const int y = topLeft.y();
  CellRects r;
  r.cell = Edges(x, y, x + CELL_WIDTH, y + CELL_HEIGHT);
  r.frame = Edges(x + 2, y + 2, x + 112, y + 117);
  r.interior = Edges(x + 3, y + 3, x + 111, y + 116);
  r.caption = Edges(x + 3, y + 100, x + 111, y + 116);
  r.captionText = Edges(x + 5, y + 101, x + 109, y + 115);
  r.description = Edges(x + 3, y + 89, x + 111, y + 100);
  r.picture = Edges(x + 7, y + 9, x + 107, y + 83);
  return r;
}

QPointF ThumbnailPosition(const QRect& pictureArea, QSize thumb) {
  const double w = pictureArea.width();
  const double h = pictureArea.height();
  const double x = pictureArea.left() + (thumb.width() <= w ? (w - thumb.width()) * 0.5 : 0.0);
  const double y = pictureArea.top() + (thumb.height() <= h ? (h - thumb.height()) * 0.5 : 0.0);
  return QPointF(x, y);
}
