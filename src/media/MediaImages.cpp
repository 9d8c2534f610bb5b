#include "media/MediaImages.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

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

// An image of w x h logical pixels at the scale, filled, with a painter that draws in
// logical pixels.
QImage Canvas(int w, int h, int scale, QColor fill) {
  QImage img(w * scale, h * scale, QImage::Format_RGB32);
  img.fill(fill);
  img.setDevicePixelRatio(scale);
  return img;
}

QImage ButtonStrip(bool bright, int scale) {
  QImage img = Canvas(BUTTON_W * 9, 26, scale, QColor(MEDIA_TRANSPARENT));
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

QImage StepStrip(bool pressed, int scale) {
  QImage img = Canvas(STEP_W * 5, 20, scale, QColor(MEDIA_TRANSPARENT));
  QPainter p(&img);
  p.setPen(Qt::NoPen);
  p.setBrush(pressed ? ACCENT : Ink());
  const double shift = pressed ? 1 : 0;
  Triangle(p, 2 * STEP_W + 7 + shift, 5 + shift, 7, 10, false);
  Triangle(p, 3 * STEP_W + 8 + shift, 5 + shift, 7, 10, true);
  return img;
}

QImage Channel(int w, int h, bool active, bool wedge, int scale) {
  QImage img = Canvas(w, h, scale, Face());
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

QImage Thumb(int w, int h, bool active, int scale) {
  QImage img = Canvas(w, h, scale, QColor(0x00, 0xFF, 0x00));  // the corner pixel's colour is the transparent one
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Ink());
  p.setBrush(active ? QColor(0x60, 0xA8, 0xF8) : QApplication::palette().color(QPalette::Active, QPalette::Light));
  p.drawRoundedRect(QRect(1, 1, w - 3, h - 3), 3, 3);
  return img;
}

}  // namespace

int MediaImageScale() {
  const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
  return std::clamp(static_cast<int>(std::ceil(dpr - 0.01)), 1, 4);
}

QImage LoadMediaBitmap(int id, int scale) {
  scale = std::max(1, scale);
  switch (id) {
    case IDB_STEP_NORMAL: return StepStrip(false, scale);
    case IDB_STEP_PRESSED: return StepStrip(true, scale);
    case IDB_BUTTONS_IN: return ButtonStrip(true, scale);
    case IDB_BUTTONS_OUT: return ButtonStrip(false, scale);
    case IDB_POS_CHANNEL: return Channel(240, 17, false, false, scale);
    case IDB_POS_CHANNEL_ACTIVE: return Channel(240, 17, true, false, scale);
    case IDB_POS_THUMB: return Thumb(23, 11, false, scale);
    case IDB_POS_THUMB_ACTIVE: return Thumb(23, 11, true, scale);
    case IDB_VOL_CHANNEL: return Channel(70, 17, false, true, scale);
    case IDB_VOL_CHANNEL_ACTIVE: return Channel(70, 17, true, true, scale);
    case IDB_VOL_THUMB: return Thumb(11, 17, false, scale);
    case IDB_VOL_THUMB_ACTIVE: return Thumb(11, 17, true, scale);
    default: return {};
  }
}

QImage LoadStripImage(int id, int w, int i, int scale) {
  const QImage strip = LoadMediaBitmap(id, scale);
  if (strip.isNull()) return {};
  const int s = std::max(1, scale);
  QImage image = strip.copy(w * i * s, 0, w * s, strip.height());
  image.setDevicePixelRatio(s);
  return image;
}

QImage MaskImage(const QImage& image, QRgb transparent, int x, int y) {
  if (image.isNull()) return image;
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  out.setDevicePixelRatio(image.devicePixelRatio());
  QRgb key = transparent & 0xFFFFFF;
  if (transparent == TRANSPARENT_FROM_PIXEL && out.valid(x, y)) key = out.pixel(x, y) & 0xFFFFFF;
  for (int row = 0; row < out.height(); ++row) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(row));
    for (int col = 0; col < out.width(); ++col)
      if ((line[col] & 0xFFFFFF) == key) line[col] = 0;
  }
  return out;
}
