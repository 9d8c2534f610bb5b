#include "image/ImageGeometry.h"

#include <QtCore/qnamespace.h>
#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <vector>

#include "resources/CommandIds.h"

double ParseZoomNumber(const std::string& text) {
  static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
  return strtod_l(text.c_str(), nullptr, c);
}

namespace {

constexpr int PAN_STEP = 40;
constexpr const char* FIT_TEXT = "X%";
constexpr const char* FULL_TEXT = "100%";

void Fit(QSize image, QSize client, ImageLayout& out) {
  const double w = image.width(), h = image.height(), cw = client.width(), ch = client.height();
  if (w / h < cw / ch) {
    out.sizeDisplay = QSize(int(w * ch / h), client.height());
    out.dScale = ch / h;
  } else {
    out.sizeDisplay = QSize(client.width(), int(h * cw / w));
    out.dScale = cw / w;
  }
}

struct Axis {
  int start = 0;
  double srcStart = 0, srcLength = 0, dstStart = 0, dstLength = 0;
  bool fits = false;
};

Axis PrepareAxis(int c, int d, int s, double dScale, int& o, float& anchor) {
  Axis a;
  if (d <= c) {
    o = (c - d) / 2;
    anchor = 0.5f;
    a.srcLength = s;
    a.dstStart = o;
    a.dstLength = d;
    a.fits = true;
    return a;
  }
  int p = -o;
  if (p < 0) p = 0;
  if (c + p >= d) p = d - c;
  o = -p;
  const double inv = 1.0 / dScale;
  a.dstLength = c;
  a.srcStart = p * inv;
  a.srcLength = c * inv;
  anchor = float(double(c + 2 * p) / d * 0.5);
  return a;
}

}  // namespace

ImageLayout ComputeImageLayout(QSize image, QSize client, const std::string& zoomText, float fAnchorX,
                               float fAnchorY) {
  ImageLayout out;
  const int w = image.width(), h = image.height();
  if (zoomText == FIT_TEXT) {
    Fit(image, client, out);
  } else {
    // In double precision, so that "10%" of 640 pixels is 64 and not 63.
    const double f = ParseZoomNumber(zoomText) * 0.01;
    out.dScale = f;
    if (f == -1.0) {
      Fit(image, client, out);
    } else if (f == 0.0) {
      out.sizeDisplay = image;
      out.dScale = 1.0;
    } else {
      out.sizeDisplay = QSize(int(w * f), int(h * f));
    }
  }
  out.ptOffset = QPoint(client.width() / 2 - int(out.sizeDisplay.width() * fAnchorX),
                        client.height() / 2 - int(out.sizeDisplay.height() * fAnchorY));
  return out;
}

DrawRects PrepareDrawRects(QSize client, QSize display, QSize image, double dScale, QPoint& ptOffset,
                           float& fAnchorX, float& fAnchorY) {
  int ox = ptOffset.x(), oy = ptOffset.y();
  const Axis x = PrepareAxis(client.width(), display.width(), image.width(), dScale, ox, fAnchorX);
  const Axis y = PrepareAxis(client.height(), display.height(), image.height(), dScale, oy, fAnchorY);
  ptOffset = QPoint(ox, oy);
  DrawRects r;
  r.rcSrc = QRectF(x.srcStart, y.srcStart, x.srcLength, y.srcLength);
  r.rcDst = QRectF(x.dstStart, y.dstStart, x.dstLength, y.dstLength);
  r.nFitting = int(x.fits) + int(y.fits);
  return r;
}

ZoomStep DecideZoomStep(int nID, int current, int count, bool typed, const std::string& currentText) {
  ZoomStep step;
  auto select = [&](const char* text) {
    step.kind = ZoomStep::SelectText;
    step.text = text;
    return step;
  };
  switch (nID) {
    case ID_ZOOM_FIT: return select(FIT_TEXT);
    case ID_ZOOM_FULL: return select(FULL_TEXT);
    case ID_ZOOM_IN:
      if (current == 0 && !typed) return step;
      break;
    case ID_ZOOM_OUT:
      if (count == current + 2 && !typed) return step;
      break;
    default: return step;
  }
  if (current < 0 || typed || currentText == FIT_TEXT) return select(FULL_TEXT);
  step.kind = ZoomStep::SelectIndex;
  step.index = nID == ID_ZOOM_IN ? current - 1 : current + 1;
  return step;
}

int FindZoomEntry(const std::vector<std::string>& entries, const std::string& text) {
  auto startsWith = [&](const std::string& entry) {
    if (entry.size() < text.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(entry[i])) != std::tolower(static_cast<unsigned char>(text[i])))
        return false;
    return true;
  };
  const int n = int(entries.size());
  for (int k = 1; k <= n; ++k) {
    const int i = k % n;
    if (startsWith(entries[size_t(i)])) return i;
  }
  return -1;
}

std::optional<QPoint> ShiftPanStep(int qtKey, bool ctrl) {
  if (ctrl || qtKey == Qt::Key_Shift) return std::nullopt;
  switch (qtKey) {
    case Qt::Key_Left: return QPoint(PAN_STEP, 0);
    case Qt::Key_Up: return QPoint(0, PAN_STEP);
    case Qt::Key_Right: return QPoint(-PAN_STEP, 0);
    case Qt::Key_Down: return QPoint(0, -PAN_STEP);
    default: return QPoint(0, 0);
  }
}

QRectF PlacePrint(QSizeF picture, QSizeF printable) {
  if (picture.isEmpty() || printable.isEmpty()) return {};
  const double k = std::min({1.0, printable.width() / picture.width(), printable.height() / picture.height()});
  const QSizeF size = picture * k;
  return QRectF(QPointF((printable.width() - size.width()) / 2, (printable.height() - size.height()) / 2), size);
}
