// Draws Quorvin's own bitmaps: the menu image strips (16 x 15, magenta background), the
// tool-bar strips (22 x 20, 24-bit, key colour in the bottom-left pixel) and the
// application icon. Run by scripts/make-images.sh; the PNGs go to src/resources/images.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "frame/BarImages.h"

namespace {

using Symbol = std::function<void(QPainter&)>;

const QColor kInk(0x2b, 0x2b, 0x2b);
const QColor kBlue(0x2f, 0x78, 0xd6);
const QColor kGreen(0x2e, 0xa0, 0x4a);
const QColor kRed(0xd8, 0x3a, 0x34);
const QColor kYellow(0xf6, 0xc8, 0x4b);
const QColor kFolder(0xf2, 0xb8, 0x3a);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kGrey(0x9a, 0xa0, 0xa8);
// Anti-aliased edges are blended with the usual face colour before the key colour goes in.
const QColor kFace(0xef, 0xef, 0xef);

QPen Pen(const QColor& c, qreal w = 1.0) {
  QPen p(c, w);
  p.setJoinStyle(Qt::RoundJoin);
  p.setCapStyle(Qt::RoundCap);
  return p;
}

void Outline(QPainter& p, const QColor& fill, const QColor& line, qreal w = 1.0) {
  p.setPen(Pen(line, w));
  p.setBrush(fill);
}

QPolygonF Poly(std::initializer_list<QPointF> pts) { return QPolygonF(pts); }

// ------------------------------------------------------------------ the symbols (16 x 16)

void Page(QPainter& p, QRectF r) {
  const qreal f = 3.5;
  Outline(p, kPaper, QColor(0x55, 0x5b, 0x66));
  p.drawPolygon(Poly({r.topLeft(), {r.right() - f, r.top()}, {r.right(), r.top() + f}, r.bottomRight(), r.bottomLeft()}));
  p.setBrush(QColor(0xdd, 0xe3, 0xea));
  p.drawPolygon(Poly({{r.right() - f, r.top()}, {r.right() - f, r.top() + f}, {r.right(), r.top() + f}}));
}

void TextLines(QPainter& p, QRectF r, int n) {
  p.setPen(Pen(QColor(0x8c, 0x9c, 0xb4), 1.0));
  for (int i = 0; i < n; ++i) p.drawLine(QPointF(r.left(), r.top() + i * 2.0), QPointF(r.right(), r.top() + i * 2.0));
}

void New(QPainter& p) {
  Page(p, QRectF(3.5, 1.5, 9, 13));
  TextLines(p, QRectF(5.5, 7.5, 5, 0), 3);
}

void Folder(QPainter& p, QRectF r, bool open) {
  const QColor line(0x8a, 0x5a, 0x08);
  Outline(p, kFolder.darker(115), line);
  p.drawPolygon(Poly({r.topLeft(), {r.left() + r.width() * 0.4, r.top()}, {r.left() + r.width() * 0.48, r.top() + 2},
                      {r.right(), r.top() + 2}, r.bottomRight(), r.bottomLeft()}));
  Outline(p, kYellow, line);
  if (open)
    p.drawPolygon(Poly({{r.left() + 2.5, r.top() + 4.5}, {r.right() + 1.5, r.top() + 4.5}, r.bottomRight(), r.bottomLeft()}));
  else
    p.drawRect(QRectF(r.left(), r.top() + 3.5, r.width(), r.height() - 3.5));
}

void Open(QPainter& p) { Folder(p, QRectF(0.5, 3.5, 13, 10), true); }

void Floppy(QPainter& p, QRectF r) {
  Outline(p, kBlue, kBlue.darker(180));
  p.drawRoundedRect(r, 1.2, 1.2);
  p.setPen(Pen(kBlue.darker(180), 0.8));
  p.setBrush(kPaper);
  const qreal w = r.width(), h = r.height();
  p.drawRect(QRectF(r.left() + w * 0.2, r.top(), w * 0.6, h * 0.42));
  p.setBrush(QColor(0xd0, 0xd6, 0xdf));
  p.drawRect(QRectF(r.left() + w * 0.28, r.top() + h * 0.64, w * 0.44, h * 0.36));
  p.setBrush(kBlue.darker(150));
  p.setPen(Qt::NoPen);
  p.drawRect(QRectF(r.left() + w * 0.36, r.top() + h * 0.7, w * 0.1, h * 0.24));
}

void Save(QPainter& p) { Floppy(p, QRectF(1.5, 1.5, 13, 13)); }

void Pencil(QPainter& p, QPointF tip, qreal len) {
  p.save();
  p.translate(tip);
  p.rotate(-45);
  Outline(p, kYellow, QColor(0x7a, 0x55, 0x00), 0.8);
  p.drawRect(QRectF(3, -1.6, len - 3, 3.2));
  p.setBrush(QColor(0xf1, 0xd6, 0xb0));
  p.drawPolygon(Poly({{0, 0}, {3, -1.6}, {3, 1.6}}));
  p.setBrush(kRed);
  p.drawRect(QRectF(len - 1.5, -1.6, 1.5, 3.2));
  p.restore();
}

void SaveAs(QPainter& p) {
  Floppy(p, QRectF(0.5, 0.5, 11, 11));
  Pencil(p, QPointF(7.5, 15), 9.5);
}

void Picture(QPainter& p, QRectF r) {
  Outline(p, QColor(0xbf, 0xe2, 0xfa), QColor(0x44, 0x55, 0x66));
  p.drawRect(r);
  p.save();
  p.setClipRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  p.drawPolygon(Poly({{r.left(), r.bottom()}, {r.left() + r.width() * 0.35, r.top() + r.height() * 0.45},
                      {r.left() + r.width() * 0.6, r.top() + r.height() * 0.75},
                      {r.left() + r.width() * 0.78, r.top() + r.height() * 0.55}, {r.right(), r.bottom()}}));
  p.setBrush(QColor(0xff, 0xb3, 0x1a));
  p.drawEllipse(QPointF(r.right() - r.width() * 0.25, r.top() + r.height() * 0.3), r.height() * 0.15, r.height() * 0.15);
  p.restore();
  p.setBrush(Qt::NoBrush);
  p.setPen(Pen(QColor(0x44, 0x55, 0x66)));
  p.drawRect(r);
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& c, qreal w = 1.6, qreal head = 3.2) {
  const QLineF line(from, to);
  const qreal a = std::atan2(-line.dy(), line.dx());
  const QPointF back = to - QPointF(std::cos(a) * head * 0.8, -std::sin(a) * head * 0.8);
  p.setPen(Pen(c, w));
  p.drawLine(from, back);
  const QPointF l = to - QPointF(std::cos(a - 0.5) * head * 1.2, -std::sin(a - 0.5) * head * 1.2);
  const QPointF r = to - QPointF(std::cos(a + 0.5) * head * 1.2, -std::sin(a + 0.5) * head * 1.2);
  p.setPen(Pen(c, 0.8));
  p.setBrush(c);
  p.drawPolygon(Poly({to, l, r}));
}

// A circular arrow around c from angle a0 to a1 (degrees, counter-clockwise positive).
void CurvedArrow(QPainter& p, QPointF c, qreal r, qreal a0, qreal a1, const QColor& colour, qreal w = 1.8) {
  QPainterPath path;
  const int steps = 24;
  for (int i = 0; i <= steps; ++i) {
    const qreal a = (a0 + (a1 - a0) * i / steps) * M_PI / 180;
    const QPointF pt = c + QPointF(std::cos(a) * r, -std::sin(a) * r);
    if (i == 0) path.moveTo(pt);
    else path.lineTo(pt);
  }
  p.setPen(Pen(colour, w));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  const qreal a = a1 * M_PI / 180;
  const qreal dir = a1 > a0 ? 1 : -1;
  const QPointF end = c + QPointF(std::cos(a) * r, -std::sin(a) * r);
  // Tangent in the direction of travel.
  const QPointF t(-std::sin(a) * dir, -std::cos(a) * dir);
  const QPointF n(std::cos(a), -std::sin(a));
  const qreal h = 3.4;
  p.setPen(Pen(colour, 0.8));
  p.setBrush(colour);
  p.drawPolygon(Poly({end + t * h, end + n * h * 0.75, end - n * h * 0.75}));
}

void Convert(QPainter& p) {
  Picture(p, QRectF(0.5, 0.5, 8, 6.5));
  Page(p, QRectF(8.5, 6.5, 6.5, 8.5));
  CurvedArrow(p, QPointF(8.5, 6.5), 5.5, 200, 265, kRed, 2.0);
}

void Cut(QPainter& p) {
  p.setPen(Pen(QColor(0x50, 0x58, 0x60), 1.4));
  p.drawLine(QPointF(5.5, 10), QPointF(11, 1.5));
  p.drawLine(QPointF(10.5, 10), QPointF(5, 1.5));
  Outline(p, Qt::transparent, kRed, 1.6);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(4.5, 12.5), 2.4, 2.4);
  p.drawEllipse(QPointF(11.5, 12.5), 2.4, 2.4);
}

void Copy(QPainter& p) {
  Page(p, QRectF(1.5, 0.5, 8, 10));
  Page(p, QRectF(6.5, 5.5, 8, 10));
  TextLines(p, QRectF(8.5, 10.5, 4, 0), 2);
}

void Paste(QPainter& p) {
  Outline(p, QColor(0xc0, 0x8a, 0x4a), QColor(0x6a, 0x44, 0x14));
  p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12), 1.2, 1.2);
  Outline(p, kGrey, QColor(0x44, 0x48, 0x50));
  p.drawRoundedRect(QRectF(4, 1, 5, 3), 1, 1);
  Page(p, QRectF(6.5, 6.5, 8, 9));
}

void Printer(QPainter& p) {
  Page(p, QRectF(4.5, 0.5, 7, 6));
  Outline(p, QColor(0xc8, 0xcd, 0xd4), QColor(0x48, 0x50, 0x5a));
  p.drawRoundedRect(QRectF(0.5, 6.5, 15, 6), 1.5, 1.5);
  p.setPen(Pen(QColor(0x48, 0x50, 0x5a)));
  p.setBrush(kPaper);
  p.drawRect(QRectF(3.5, 10.5, 9, 4.5));
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  p.drawEllipse(QPointF(13, 8.5), 0.9, 0.9);
}

void Magnifier(QPainter& p, QPointF c, qreal r) {
  p.setPen(Pen(QColor(0x4a, 0x2c, 0x10), r * 0.55));
  p.drawLine(c + QPointF(r * 0.7, r * 0.7), c + QPointF(r * 1.75, r * 1.75));
  QRadialGradient g(c - QPointF(r * 0.3, r * 0.3), r * 1.2);
  g.setColorAt(0, QColor(0xf4, 0xfb, 0xff));
  g.setColorAt(1, QColor(0xa8, 0xd4, 0xf5));
  p.setBrush(g);
  p.setPen(Pen(QColor(0x35, 0x3d, 0x48), 1.3));
  p.drawEllipse(c, r, r);
}

void Preview(QPainter& p) {
  Page(p, QRectF(1.5, 0.5, 9, 12));
  TextLines(p, QRectF(3.5, 5.5, 5, 0), 3);
  Magnifier(p, QPointF(9.5, 9.5), 3.2);
}

void Letter(QPainter& p, QRectF r, const QString& text, const QColor& c, qreal px, bool serif = true) {
  QFont f(serif ? "DejaVu Serif" : "DejaVu Sans");
  f.setPixelSize(static_cast<int>(std::lround(px)));
  f.setBold(true);
  f.setHintingPreference(QFont::PreferNoHinting);
  p.setFont(f);
  p.setPen(c);
  p.drawText(r, Qt::AlignCenter, text);
}

void FontSym(QPainter& p) {
  Letter(p, QRectF(0, 0, 11, 14), "A", QColor(0x1f, 0x3c, 0x88), 13);
  Letter(p, QRectF(7, 4, 9, 12), "a", QColor(0x8a, 0x2c, 0x2c), 10);
}

void ForeColor(QPainter& p) {
  Letter(p, QRectF(0, -1, 16, 13), "A", kInk, 13);
  p.setPen(Pen(kRed.darker(140), 0.8));
  p.setBrush(kRed);
  p.drawRect(QRectF(1.5, 12, 13, 3));
}

void BackColor(QPainter& p) {
  QLinearGradient g(0, 0, 16, 16);
  g.setColorAt(0, QColor(0xff, 0xe0, 0x6b));
  g.setColorAt(1, QColor(0xf0, 0x9a, 0x2a));
  p.setPen(Pen(QColor(0x8a, 0x55, 0x08)));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
  Letter(p, QRectF(1, 1, 14, 14), "A", kInk, 11);
}

void SmallFolder(QPainter& p, QPointF at) {
  const QColor line(0x8a, 0x5a, 0x08);
  Outline(p, kYellow, line, 0.9);
  p.drawPolygon(Poly({at, at + QPointF(2.2, 0), at + QPointF(3, 1), at + QPointF(6, 1), at + QPointF(6, 5),
                      at + QPointF(0, 5)}));
}

void ExplorerTree(QPainter& p) {
  p.setPen(Pen(QColor(0x70, 0x78, 0x84), 1.0));
  p.drawLine(QPointF(3.5, 6), QPointF(3.5, 13.5));
  p.drawLine(QPointF(3.5, 8.5), QPointF(8, 8.5));
  p.drawLine(QPointF(3.5, 13.5), QPointF(8, 13.5));
  SmallFolder(p, QPointF(0.5, 0.5));
  SmallFolder(p, QPointF(8.5, 5.5));
  SmallFolder(p, QPointF(8.5, 10.5));
}

void Badge(QPainter& p, const QColor& c, const QString& text) {
  QRadialGradient g(QPointF(6, 5), 9);
  g.setColorAt(0, c.lighter(140));
  g.setColorAt(1, c);
  p.setPen(Pen(c.darker(160), 1.0));
  p.setBrush(g);
  p.drawEllipse(QPointF(8, 8), 6.8, 6.8);
  Letter(p, QRectF(1, 1, 14, 14.5), text, Qt::white, 11, false);
}

void About(QPainter& p) { Badge(p, QColor(0x1e, 0x9a, 0x8a), "i"); }
void Help(QPainter& p) { Badge(p, kBlue, "?"); }

void Gear(QPainter& p) {
  QPainterPath path;
  const QPointF c(8, 8);
  const int teeth = 8;
  for (int i = 0; i < teeth * 2; ++i) {
    const qreal a0 = (i - 0.5) * M_PI / teeth, a1 = (i + 0.5) * M_PI / teeth;
    const qreal r = (i % 2 == 0) ? 7.2 : 5.2;
    const QPointF p0 = c + QPointF(std::cos(a0) * r, std::sin(a0) * r);
    const QPointF p1 = c + QPointF(std::cos(a1) * r, std::sin(a1) * r);
    if (i == 0) path.moveTo(p0);
    else path.lineTo(p0);
    path.lineTo(p1);
  }
  path.closeSubpath();
  path.addEllipse(c, 2.2, 2.2);
  Outline(p, QColor(0x9c, 0xa6, 0xb3), QColor(0x3c, 0x44, 0x50), 0.9);
  p.drawPath(path);
}

void Funnel(QPainter& p) {
  QLinearGradient g(0, 2, 0, 14);
  g.setColorAt(0, kBlue.lighter(150));
  g.setColorAt(1, kBlue);
  Outline(p, QBrush(g).color(), kBlue.darker(180));
  p.setBrush(g);
  p.drawPolygon(Poly({{1, 2}, {15, 2}, {9.5, 8.5}, {9.5, 14.5}, {6.5, 12.5}, {6.5, 8.5}}));
  p.setBrush(QColor(0xdc, 0xec, 0xff));
  p.drawEllipse(QRectF(1, 1, 14, 2.6));
}

void ZoomSign(QPainter& p, bool plus) {
  Magnifier(p, QPointF(6.5, 6.5), 5);
  p.setPen(Pen(QColor(0x1f, 0x3c, 0x88), 1.8));
  p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
  if (plus) p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
}
void ZoomOut(QPainter& p) { ZoomSign(p, false); }
void ZoomIn(QPainter& p) { ZoomSign(p, true); }
void ZoomBox(QPainter& p) { Magnifier(p, QPointF(6.5, 6.5), 5); }

void Fit(QPainter& p) {
  Picture(p, QRectF(0.5, 2.5, 15, 11));
  const QColor c(0x1f, 0x3c, 0x88);
  // A double-headed arrow from edge to edge, on a light band so it reads over the picture.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 220));
  p.drawRect(QRectF(1, 6, 14, 4));
  p.setBrush(c);
  p.drawPolygon(Poly({{1.5, 8}, {5, 5.2}, {5, 10.8}}));
  p.drawPolygon(Poly({{14.5, 8}, {11, 5.2}, {11, 10.8}}));
  p.setPen(Pen(c, 1.6));
  p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
}

void FullSize(QPainter& p) {
  Outline(p, kPaper, QColor(0x44, 0x55, 0x66));
  p.drawRect(QRectF(0.5, 2.5, 15, 11));
  Letter(p, QRectF(0, 2.5, 16, 11), "1:1", QColor(0x1f, 0x3c, 0x88), 7.5, false);
}

void FullScreen(QPainter& p) {
  Outline(p, QColor(0x3a, 0x46, 0x55), QColor(0x22, 0x2a, 0x33));
  p.drawRoundedRect(QRectF(0.5, 1.5, 15, 11), 1, 1);
  QLinearGradient g(0, 3, 0, 11);
  g.setColorAt(0, QColor(0x6c, 0xb4, 0xff));
  g.setColorAt(1, QColor(0x2a, 0x6e, 0xc8));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRect(QRectF(2, 3, 12, 8));
  p.setPen(Pen(QColor(0x3a, 0x46, 0x55), 1.2));
  p.drawLine(QPointF(8, 12.5), QPointF(8, 14.5));
  p.drawLine(QPointF(5, 15), QPointF(11, 15));
  p.setPen(Pen(Qt::white, 1.1));
  const qreal l = 3.5, t = 4.5, r = 12.5, b = 9.5, k = 2;
  p.drawPolyline(Poly({{l, t + k}, {l, t}, {l + k, t}}));
  p.drawPolyline(Poly({{r - k, t}, {r, t}, {r, t + k}}));
  p.drawPolyline(Poly({{l, b - k}, {l, b}, {l + k, b}}));
  p.drawPolyline(Poly({{r - k, b}, {r, b}, {r, b - k}}));
}

void Triangle(QPainter& p, bool left, qreal x0, qreal x1) {
  QLinearGradient g(0, 3, 0, 13);
  g.setColorAt(0, kGreen.lighter(135));
  g.setColorAt(1, kGreen.darker(110));
  p.setPen(Pen(kGreen.darker(190), 1.0));
  p.setBrush(g);
  if (left) p.drawPolygon(Poly({{x1, 2.5}, {x1, 13.5}, {x0, 8}}));
  else p.drawPolygon(Poly({{x0, 2.5}, {x0, 13.5}, {x1, 8}}));
}

void Bar(QPainter& p, qreal x) {
  p.setPen(Pen(kGreen.darker(190), 1.0));
  p.setBrush(kGreen);
  p.drawRect(QRectF(x, 2.5, 2.5, 11));
}

void First(QPainter& p) { Bar(p, 2.5); Triangle(p, true, 5.5, 13.5); }
void Previous(QPainter& p) { Triangle(p, true, 3.5, 11.5); }
void Next(QPainter& p) { Triangle(p, false, 4.5, 12.5); }
void Last(QPainter& p) { Triangle(p, false, 2.5, 10.5); Bar(p, 11); }

void UpFolder(QPainter& p) {
  Folder(p, QRectF(0.5, 6.5, 11, 8.5), false);
  const QColor c = kGreen.darker(105);
  p.setPen(Pen(c.darker(170), 0.9));
  p.setBrush(c);
  p.drawPolygon(Poly({{12.5, 0.8}, {16, 5}, {13.8, 5}, {13.8, 11}, {11.2, 11}, {11.2, 5}, {9, 5}}));
}

void Bullet(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawEllipse(QPointF(8, 7.5), 3, 3);
}

void Folders(QPainter& p) {
  Folder(p, QRectF(0.5, 1.5, 10, 8), false);
  Folder(p, QRectF(5.5, 6.5, 10, 8), false);
}

void Padlock(QPainter& p) {
  p.setPen(Pen(QColor(0x6a, 0x70, 0x78), 1.8));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(4.5, 1.5, 7, 9), 0, 180 * 16);
  p.drawLine(QPointF(4.5, 6), QPointF(4.5, 8));
  p.drawLine(QPointF(11.5, 6), QPointF(11.5, 8));
  QLinearGradient g(0, 7, 0, 15);
  g.setColorAt(0, QColor(0xff, 0xd8, 0x5a));
  g.setColorAt(1, QColor(0xd8, 0x9a, 0x10));
  p.setPen(Pen(QColor(0x7a, 0x55, 0x00)));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(2.5, 7.5, 11, 7.5), 1.2, 1.2);
  p.setPen(Pen(QColor(0x5a, 0x3c, 0x00), 1.4));
  p.drawLine(QPointF(8, 10), QPointF(8, 12.5));
}

void Refresh(QPainter& p) {
  CurvedArrow(p, QPointF(8, 8), 5, 100, 250, kGreen, 1.8);
  CurvedArrow(p, QPointF(8, 8), 5, 280, 430, kGreen, 1.8);
}

void Turn(QPainter& p, bool left) {
  Outline(p, QColor(0xdd, 0xe8, 0xf5), QColor(0x55, 0x66, 0x77));
  p.drawRect(QRectF(5.5, 5.5, 5, 5));
  if (left) CurvedArrow(p, QPointF(8, 8), 5.6, -50, 185, kBlue, 2.0);
  else CurvedArrow(p, QPointF(8, 8), 5.6, 230, -5, kBlue, 2.0);
}
void TurnLeft(QPainter& p) { Turn(p, true); }
void TurnRight(QPainter& p) { Turn(p, false); }

void Mirror(QPainter& p, bool horizontal) {
  p.save();
  // The vertical mirror is the horizontal one reflected across the diagonal.
  if (!horizontal) p.setTransform(QTransform(0, 1, 1, 0, 0, 0), true);
  Outline(p, kBlue, kBlue.darker(180));
  p.drawPolygon(Poly({{6.5, 2.5}, {6.5, 13.5}, {0.8, 13.5}}));
  Outline(p, kPaper, kBlue.darker(180));
  p.drawPolygon(Poly({{9.5, 2.5}, {9.5, 13.5}, {15.2, 13.5}}));
  QPen dash = Pen(kRed, 1.0);
  dash.setDashPattern({1.5, 1.5});
  dash.setCapStyle(Qt::FlatCap);
  p.setPen(dash);
  p.drawLine(QPointF(8, 0.5), QPointF(8, 15.5));
  p.restore();
}
void MirrorH(QPainter& p) { Mirror(p, true); }
void MirrorV(QPainter& p) { Mirror(p, false); }

void Blank(QPainter&) {}

// ------------------------------------------------------------------ rendering

// One symbol drawn at the given scale and offset on a transparent cell, then flattened:
// opaque enough pixels are blended with the face colour, the rest become the key colour.
QImage RenderCell(const Symbol& s, QSize cell, qreal scale, QPointF offset, QRgb key, bool hot) {
  QImage img(cell, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(offset);
    p.scale(scale, scale);
    s(p);
  }
  img = img.convertToFormat(QImage::Format_ARGB32);
  QImage out(cell, QImage::Format_RGB32);
  for (int y = 0; y < cell.height(); ++y)
    for (int x = 0; x < cell.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      const int a = qAlpha(c);
      if (a < 60) {
        out.setPixel(x, y, key);
        continue;
      }
      QColor col = QColor::fromRgba(c);
      QColor blended((col.red() * a + kFace.red() * (255 - a)) / 255, (col.green() * a + kFace.green() * (255 - a)) / 255,
                     (col.blue() * a + kFace.blue() * (255 - a)) / 255);
      if (hot) {
        // The hot look: livelier colours.
        float h, sat, v;
        blended.getHsvF(&h, &sat, &v);
        if (h >= 0) blended = QColor::fromHsvF(h, std::min(1.0f, sat * 1.25f), std::min(1.0f, v * 1.08f + 0.02f));
      } else {
        float h, sat, v;
        blended.getHsvF(&h, &sat, &v);
        if (h >= 0) blended = QColor::fromHsvF(h, sat * 0.85f, v);
      }
      if ((blended.rgb() | 0xFF000000u) == (key | 0xFF000000u)) blended = blended.darker(101);
      out.setPixel(x, y, blended.rgb());
    }
  return out;
}

QImage Strip(const std::vector<Symbol>& symbols, QSize cell, qreal scale, QPointF offset, QRgb key, bool hot) {
  QImage strip(cell.width() * static_cast<int>(symbols.size()), cell.height(), QImage::Format_RGB32);
  strip.fill(key);
  QPainter p(&strip);
  for (size_t i = 0; i < symbols.size(); ++i)
    p.drawImage(static_cast<int>(i) * cell.width(), 0, RenderCell(symbols[i], cell, scale, offset, key, hot));
  return strip;
}

// Menu images: the 16-unit design drawn unscaled (or at twice the size) on a square cell,
// then the rows that hold the drawing, 15 of 16 (pixel-sharp lines rather than a blurred
// 15/16 scale). Both sizes drop the same row, so the two look alike.
QImage MenuStrip(const std::vector<Symbol>& symbols, QSize cell, int scale, QRgb key, bool hot) {
  const int cx = cell.width() * scale, cy = cell.height() * scale;
  QImage strip(cx * static_cast<int>(symbols.size()), cy, QImage::Format_RGB32);
  strip.fill(key);
  QPainter p(&strip);
  for (size_t i = 0; i < symbols.size(); ++i) {
    const QImage one = RenderCell(symbols[i], QSize(cell.width(), cell.width()), 1.0, QPointF(0, 0), key, hot);
    bool topUsed = false;
    for (int x = 0; x < one.width(); ++x) topUsed |= (one.pixel(x, 0) | 0xFF000000u) != (key | 0xFF000000u);
    const QImage full = scale == 1 ? one
                                   : RenderCell(symbols[i], QSize(cx, cx), scale, QPointF(0, 0), key, hot);
    p.drawImage(static_cast<int>(i) * cx, 0, full.copy(0, topUsed ? 0 : scale, cx, cy));
  }
  return strip;
}

// The black-on-white images the embossed look is made from, on the same key colour.
QImage EmbossStrip(const QImage& strip, QRgb key) {
  QImage out = ToEmbossSource(CutMaskedImage(strip, 0, strip.width(), key));
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x)
      if ((strip.pixel(x, y) | 0xFF000000u) == (key | 0xFF000000u)) out.setPixel(x, y, key);
  return out;
}

bool WritePng(const QImage& img, const QString& dir, const char* name) {
  const QString path = dir + "/" + name + ".png";
  // 24-bit, no alpha: the key colour carries the transparency.
  if (!img.convertToFormat(QImage::Format_RGB888).save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

QImage AppIcon(int size) {
  QImage img(256, 256, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, 256);
    bg.setColorAt(0, QColor(0x3c, 0x8d, 0xe6));
    bg.setColorAt(1, QColor(0x1c, 0x4f, 0xa8));
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(12, 12, 232, 232), 44, 44);
    // A page of text behind a photograph.
    p.save();
    p.translate(128, 128);
    p.rotate(-9);
    p.setBrush(QColor(0xf4, 0xf7, 0xfb));
    p.drawRoundedRect(QRectF(-86, -92, 120, 150), 10, 10);
    p.setPen(QPen(QColor(0x9a, 0xb0, 0xcc), 9, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 5; ++i) p.drawLine(QPointF(-68, -66 + i * 22), QPointF(14 - (i % 2) * 20, -66 + i * 22));
    p.restore();
    p.save();
    p.translate(140, 150);
    p.rotate(7);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(QRectF(-72, -52, 156, 118), 8, 8);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(-78, -60, 156, 118), 8, 8);
    const QRectF photo(-66, -48, 132, 94);
    QLinearGradient sky(0, photo.top(), 0, photo.bottom());
    sky.setColorAt(0, QColor(0x8f, 0xd3, 0xff));
    sky.setColorAt(1, QColor(0xe0, 0xf4, 0xff));
    p.setBrush(sky);
    p.drawRect(photo);
    p.setClipRect(photo);
    p.setBrush(QColor(0xff, 0xc0, 0x2e));
    p.drawEllipse(QPointF(34, -20), 15, 15);
    p.setBrush(QColor(0x2e, 0x9e, 0x52));
    p.drawPolygon(Poly({{-66, 46}, {-24, -6}, {6, 26}, {28, 6}, {66, 46}}));
    p.setBrush(QColor(0x1f, 0x7a, 0x3c));
    p.drawPolygon(Poly({{-66, 46}, {-40, 22}, {-10, 46}}));
    p.restore();
  }
  return img.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("src/resources/images");
  QDir().mkpath(dir);
  const QRgb key = MENU_KEY_COLOUR;
  bool ok = true;

  // Every strip at 1x and, for screens of twice the density, at 2x ("@2x"), from the same
  // drawing.
  for (int scale : {1, 2}) {
    const char* suffix = scale == 1 ? "" : "@2x";
    auto write = [&](const QImage& img, const char* name) {
      return WritePng(img, dir, (std::string(name) + suffix).c_str());
    };
    // Menus: 16 x 15 cells.
    const QSize menuCell(16, 15);
    const QImage file = MenuStrip({New, Open, Save, SaveAs, Convert, Cut, Copy, Paste, Printer, Preview, FontSym,
                                   ForeColor, BackColor, ExplorerTree, About, Gear, Help, Blank},
                                  menuCell, scale, key, false);
    const QImage nav =
        MenuStrip({Funnel, ZoomOut, ZoomIn, Fit, FullSize, FullScreen, First, Previous, Next, Last}, menuCell, scale, key, false);
    ok &= write(file, "menu-file");
    ok &= write(EmbossStrip(file, key), "menu-file-emboss");
    ok &= write(nav, "menu-nav");
    ok &= write(EmbossStrip(nav, key), "menu-nav-emboss");
    ok &= write(MenuStrip({Bullet, Blank, Folders, Padlock, Refresh}, menuCell, scale, key, false), "menu-marks");
    ok &= write(MenuStrip({TurnLeft, TurnRight, MirrorH, MirrorV}, menuCell, scale, key, false), "menu-rotate");

    // Tool bars: 22 x 20 cells, the design at 18 pixels, centred.
    const QSize barCell(BAR_IMAGE_CX * scale, BAR_IMAGE_CY * scale);
    const qreal bs = 18.0 / 16.0 * scale;
    const QPointF bo(2 * scale, 1 * scale);
    const std::vector<Symbol> fileBar = {Funnel, Open, Save, Convert, ExplorerTree, Help};
    const std::vector<Symbol> navBar = {UpFolder, First, Previous, Next, Last};
    const std::vector<Symbol> zoomBar = {ZoomBox, ZoomOut, ZoomIn, Fit, FullSize, FullScreen};
    const std::vector<Symbol> rotateBar = {TurnLeft, TurnRight, MirrorH, MirrorV};
    ok &= write(Strip(fileBar, barCell, bs, bo, key, false), "bar-file");
    ok &= write(Strip(fileBar, barCell, bs, bo, key, true), "bar-file-hot");
    ok &= write(Strip(navBar, barCell, bs, bo, key, false), "bar-nav");
    ok &= write(Strip(navBar, barCell, bs, bo, key, true), "bar-nav-hot");
    ok &= write(Strip(zoomBar, barCell, bs, bo, key, false), "bar-zoom");
    ok &= write(Strip(zoomBar, barCell, bs, bo, key, true), "bar-zoom-hot");
    ok &= write(Strip(rotateBar, barCell, bs, bo, key, false), "bar-rotate");
  }

  for (int size : {16, 32, 48}) ok &= AppIcon(size).save(dir + QString("/quorvin-%1.png").arg(size));
  ok &= AppIcon(256).save(dir + "/quorvin.png");
  return ok ? 0 : 1;
}
