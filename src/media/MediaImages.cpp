#include "media/MediaImages.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPainterPath>
#include <QPolygonF>

namespace {

constexpr int BUTTON_W = 26;
constexpr int STEP_W = 22;

void Triangle(QPainter& p, double x, double y, double w, double h, bool right) {
  QPolygonF t;
  if (right) {
    t << QPointF(x, y) << QPointF(x + w, y + h / 2) << QPointF(x, y + h);
  } else {
    t << QPointF(x + w, y) << QPointF(x, y + h / 2) << QPointF(x + w, y + h);
  }
  p.drawPolygon(t);
}

void Speaker(QPainter& p, double x, double y) {
  QPolygonF s;
  s << QPointF(x, y + 9) << QPointF(x + 4, y + 9) << QPointF(x + 9, y + 4) << QPointF(x + 9, y + 18)
    << QPointF(x + 4, y + 13) << QPointF(x, y + 13);
  p.drawPolygon(s);
}

// The bar follows the palette in force: its images are drawn in the palette's button text
// on its button face, so they stay visible on a dark palette; the blue of a pressed or
// active part is our own accent.
QColor Ink() { return QApplication::palette().color(QPalette::Active, QPalette::ButtonText); }
QColor Face() { return QApplication::palette().color(QPalette::Active, QPalette::Button); }
const QColor ACCENT(0x10, 0x60, 0xC0);

QImage ButtonStrip(bool bright) {
  QImage img(BUTTON_W * 9, 26, QImage::Format_RGB32);
  img.fill(MEDIA_TRANSPARENT);
  // Hard edges: a blended edge pixel would keep some of the transparent magenta.
  QPainter p(&img);
  const QColor ink = bright ? ACCENT : Ink();
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  auto at = [](int i) { return i * BUTTON_W; };
  Triangle(p, at(0) + 9, 6, 10, 14, true);                      // play
  p.drawRect(QRectF(at(1) + 7, 7, 12, 12));                     // stop
  Triangle(p, at(2) + 3, 7, 10, 12, false);                     // reverse
  Triangle(p, at(2) + 12, 7, 10, 12, false);
  Triangle(p, at(3) + 4, 7, 10, 12, true);                      // fast forward
  Triangle(p, at(3) + 13, 7, 10, 12, true);
  p.drawRect(QRectF(at(4) + 8, 6, 4, 14));                      // pause
  p.drawRect(QRectF(at(4) + 15, 6, 4, 14));
  Speaker(p, at(7) + 4, 2);                                      // sound on
  Speaker(p, at(8) + 4, 2);                                      // sound off
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(ink, 1.6));
  p.drawArc(QRectF(at(7) + 9, 7, 7, 12), -60 * 16, 120 * 16);
  p.drawArc(QRectF(at(7) + 9, 4, 12, 18), -60 * 16, 120 * 16);
  p.setPen(QPen(bright ? QColor(0xC0, 0x20, 0x20) : QColor(0x80, 0x30, 0x30), 2));
  p.drawLine(QPointF(at(8) + 15, 9), QPointF(at(8) + 22, 17));
  p.drawLine(QPointF(at(8) + 22, 9), QPointF(at(8) + 15, 17));
  return img;
}

QImage StepStrip(bool pressed) {
  QImage img(STEP_W * 5, 20, QImage::Format_RGB32);
  img.fill(MEDIA_TRANSPARENT);
  QPainter p(&img);
  p.setPen(Qt::NoPen);
  p.setBrush(pressed ? ACCENT : Ink());
  const double shift = pressed ? 1 : 0;
  Triangle(p, 2 * STEP_W + 7 + shift, 5 + shift, 7, 10, false);
  Triangle(p, 3 * STEP_W + 8 + shift, 5 + shift, 7, 10, true);
  return img;
}

QImage Channel(int w, int h, bool active, bool wedge) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Face());
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor groove = active ? QColor(0x30, 0x80, 0xE0) : QApplication::palette().color(QPalette::Active, QPalette::Mid);
  p.setPen(QPen(QApplication::palette().color(QPalette::Active, QPalette::Dark), 1));
  p.setBrush(groove);
  if (wedge) {
    QPolygonF t;
    t << QPointF(1, h - 3) << QPointF(w - 2, 2) << QPointF(w - 2, h - 3);
    p.drawPolygon(t);
  } else {
    p.drawRoundedRect(QRectF(1.5, h / 2.0 - 2.5, w - 3, 5), 2, 2);
  }
  return img;
}

QImage Thumb(int w, int h, bool active) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(QColor(0x00, 0xFF, 0x00));  // the corner pixel's colour is the transparent one
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Ink());
  p.setBrush(active ? QColor(0x60, 0xA8, 0xF8) : QApplication::palette().color(QPalette::Active, QPalette::Light));
  p.drawRoundedRect(QRect(1, 1, w - 3, h - 3), 3, 3);
  return img;
}

}  // namespace

QImage LoadMediaBitmap(int id) {
  switch (id) {
    case IDB_STEP_NORMAL: return StepStrip(false);
    case IDB_STEP_PRESSED: return StepStrip(true);
    case IDB_BUTTONS_IN: return ButtonStrip(true);
    case IDB_BUTTONS_OUT: return ButtonStrip(false);
    case IDB_POS_CHANNEL: return Channel(240, 17, false, false);
    case IDB_POS_CHANNEL_ACTIVE: return Channel(240, 17, true, false);
    case IDB_POS_THUMB: return Thumb(23, 11, false);
    case IDB_POS_THUMB_ACTIVE: return Thumb(23, 11, true);
    case IDB_VOL_CHANNEL: return Channel(70, 17, false, true);
    case IDB_VOL_CHANNEL_ACTIVE: return Channel(70, 17, true, true);
    case IDB_VOL_THUMB: return Thumb(11, 17, false);
    case IDB_VOL_THUMB_ACTIVE: return Thumb(11, 17, true);
    default: return {};
  }
}

QImage LoadStripImage(int id, int w, int i) {
  const QImage strip = LoadMediaBitmap(id);
  if (strip.isNull()) return {};
  return strip.copy(w * i, 0, w, strip.height());
}

QImage MaskImage(const QImage& image, QRgb transparent, int x, int y) {
  if (image.isNull()) return image;
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  QRgb key = transparent & 0xFFFFFF;
  if (transparent == TRANSPARENT_FROM_PIXEL && out.valid(x, y)) key = out.pixel(x, y) & 0xFFFFFF;
  for (int row = 0; row < out.height(); ++row) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(row));
    for (int col = 0; col < out.width(); ++col)
      if ((line[col] & 0xFFFFFF) == key) line[col] = 0;
  }
  return out;
}
