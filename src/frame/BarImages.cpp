#include "frame/BarImages.h"

#include <QAction>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QWidgetAction>
#include <algorithm>
#include <map>

#include "frame/OwnerDrawMenu.h"

void Draw3dRect(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  if (r.width() <= 0 || r.height() <= 0) return;
  p.fillRect(r.x(), r.y(), r.width() - 1, 1, topLeft);
  p.fillRect(r.x(), r.y(), 1, r.height() - 1, topLeft);
  p.fillRect(r.x() + r.width() - 1, r.y(), 1, r.height(), bottomRight);
  p.fillRect(r.x(), r.y() + r.height() - 1, r.width(), 1, bottomRight);
}

QIcon ApplicationIcon() {
  QIcon icon;
  for (const char* path : {":/images/quorvin-16.png", ":/images/quorvin-32.png", ":/images/quorvin-48.png", APP_ICON_PATH})
    icon.addFile(QString::fromLatin1(path));
  return icon;
}

int BitmapScaleFor(qreal devicePixelRatio) { return devicePixelRatio > 1.0 ? 2 : 1; }

QString BitmapResourcePath(int nBitmap, int scale) {
  static const std::map<int, const char*> names = {
      {181, "menu-nav"},     {183, "menu-file"},    {185, "menu-marks"},   {201, "menu-file-emboss"},
      {202, "menu-nav-emboss"}, {225, "menu-rotate"}, {188, "bar-file-hot"}, {193, "bar-file"},
      {191, "bar-zoom-hot"}, {192, "bar-zoom"},     {212, "bar-nav-hot"},  {213, "bar-nav"},
      {224, "bar-rotate"},
  };
  const auto it = names.find(nBitmap);
  if (it == names.end() || (scale != 1 && scale != 2)) return {};
  return QString(":/images/%1%2.png").arg(QLatin1String(it->second), scale == 2 ? "@2x" : "");
}

QImage LoadBitmapStrip(int nBitmap, int scale) {
  const QString path = BitmapResourcePath(nBitmap, scale);
  if (path.isEmpty()) return {};
  QImage image(path);
  if (image.isNull()) return {};
  image = image.convertToFormat(QImage::Format_RGB32);
  image.setDevicePixelRatio(scale);
  return image;
}

QRgb BottomLeftKey(const QImage& strip) {
  if (strip.isNull()) return 0;
  return strip.pixel(0, strip.height() - 1) | 0xFF000000u;
}

QImage CutMaskedImage(const QImage& strip, int index, int cx, QRgb key) {
  if (strip.isNull() || cx <= 0 || index < 0 || (index + 1) * cx > strip.width()) return {};
  QImage image = strip.copy(index * cx, 0, cx, strip.height()).convertToFormat(QImage::Format_ARGB32);
  image.setDevicePixelRatio(strip.devicePixelRatio());
  key |= 0xFF000000u;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] | 0xFF000000u) == key) line[x] = 0;
  }
  return image;
}

QImage InkInTextColour(const QImage& image, QColor text) {
  if (image.isNull() || text.lightness() < 128) return image;
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  out.setDevicePixelRatio(image.devicePixelRatio());
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb c = line[x];
      const int hi = std::max({qRed(c), qGreen(c), qBlue(c)}), lo = std::min({qRed(c), qGreen(c), qBlue(c)});
      if (qAlpha(c) > 0 && hi < 0x60 && hi - lo < 0x20) line[x] = qRgba(text.red(), text.green(), text.blue(), qAlpha(c));
    }
  }
  return out;
}

QImage ToEmbossSource(const QImage& icon) {
  QImage out(icon.size(), QImage::Format_RGB32);
  const QImage src = icon.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < src.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < src.width(); ++x) {
      const bool dark = qAlpha(in[x]) >= 128 && qGray(in[x]) < 160;
      o[x] = dark ? 0xFF000000u : 0xFFFFFFFFu;
    }
  }
  return out;
}

namespace {

// Combines src into dest at pos, pixel by pixel, on the 24 colour bits.
template <typename Op>
void RasterOp(QImage& dest, QPoint pos, const QImage& src, Op op) {
  for (int y = 0; y < src.height(); ++y) {
    const int dy = pos.y() + y;
    if (dy < 0 || dy >= dest.height()) continue;
    const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    auto* d = reinterpret_cast<QRgb*>(dest.scanLine(dy));
    for (int x = 0; x < src.width(); ++x) {
      const int dx = pos.x() + x;
      if (dx < 0 || dx >= dest.width()) continue;
      d[dx] = 0xFF000000u | (op(s[x] & 0xFFFFFFu, d[dx] & 0xFFFFFFu) & 0xFFFFFFu);
    }
  }
}

}  // namespace

void DrawEmbossed(QImage& dest, QPoint pos, const QImage& icon) {
  if (icon.isNull() || dest.isNull()) return;
  if (dest.format() != QImage::Format_RGB32 && dest.format() != QImage::Format_ARGB32)
    dest = dest.convertToFormat(QImage::Format_RGB32);
  QImage onWhite(icon.size(), QImage::Format_RGB32);
  onWhite.fill(Qt::white);
  {
    QPainter p(&onWhite);
    p.drawImage(0, 0, icon);
  }
  RasterOp(dest, pos + QPoint(1, 1), onWhite, [](QRgb s, QRgb d) { return ~s | d; });
  RasterOp(dest, pos, onWhite, [](QRgb s, QRgb d) { return s & d; });
  RasterOp(dest, pos, onWhite, [](QRgb s, QRgb d) { return (0x7F7F7Fu & ~s) | d; });
}

QImage EmbossedImage(const QImage& icon, QColor background) {
  QImage canvas(icon.size(), QImage::Format_RGB32);
  const QRgb bg = background.rgb() | 0xFF000000u;
  canvas.fill(bg);
  DrawEmbossed(canvas, QPoint(0, 0), ToEmbossSource(icon));
  QImage out = canvas.convertToFormat(QImage::Format_ARGB32);
  out.setDevicePixelRatio(icon.devicePixelRatio());
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      if (line[x] == bg) line[x] = 0;
  }
  return out;
}

void SetToolBarImages(QToolBar* bar, int bitmapId, bool bHot) {
  if (!bar) return;
  const QColor face = bar->palette().color(QPalette::Button);
  // Each button gets its image at every scale; Qt picks the one for the screen it is on.
  for (int scale : BITMAP_SCALES) {
    const QImage strip = LoadBitmapStrip(bitmapId, scale);
    if (strip.isNull()) continue;
    const QRgb key = BottomLeftKey(strip);
    const int cx = BAR_IMAGE_CX * scale;
    // Images go to the buttons in order; the zoom box stands in the place of a button.
    int index = 0;
    for (QAction* a : bar->actions()) {
      if (a->isSeparator()) continue;
      const int i = index++;
      if (qobject_cast<QWidgetAction*>(a) || i >= strip.width() / cx) continue;
      const QImage image = CutMaskedImage(strip, i, cx, key);
      QIcon icon = a->icon();
      icon.addPixmap(QPixmap::fromImage(image), bHot ? QIcon::Active : QIcon::Normal);
      if (!bHot) icon.addPixmap(QPixmap::fromImage(EmbossedImage(image, face)), QIcon::Disabled);
      a->setIcon(icon);
    }
  }
}
