#pragma once
// The picture view's arithmetic, free of widgets: the zoom text, fitting, where the image
// sits, the part of it that is drawn, and the zoom-box steps.

#include <QPoint>
#include <QRectF>
#include <QSize>
#include <optional>
#include <string>

// The leading number of a zoom text as strtod reads it ("150%" → 150, "abc" → 0), always
// with "." as the decimal point.
double ParseZoomNumber(const std::string& text);

struct ImageLayout {
  double dScale = 1.0;  // display pixels per image pixel
  QSize sizeDisplay;
  QPoint ptOffset;
};

// "X%" (or minus one hundred percent) fits the image to the client area; 0 shows it at its
// natural size; any other number is a percentage. The anchors keep that fraction of the
// displayed image at the client's centre.
ImageLayout ComputeImageLayout(QSize image, QSize client, const std::string& zoomText, float fAnchorX,
                               float fAnchorY);

struct DrawRects {
  QRectF rcSrc;  // image pixels
  QRectF rcDst;  // client pixels
  int nFitting = 0;  // axes (0, 1, 2) on which the displayed image fits in the client
};

// Normalises the offset (centred where the image fits, clamped to the edges where it does
// not), updates the anchors and returns the rectangles to draw.
DrawRects PrepareDrawRects(QSize client, QSize display, QSize image, double dScale, QPoint& ptOffset,
                           float& fAnchorX, float& fAnchorY);

// What a zoom command does to the zoom box.
struct ZoomStep {
  enum Kind { Nothing, SelectText, SelectIndex } kind = Nothing;
  std::string text;
  int index = -1;
};
// nID: zoom in, zoom out, fit or full size. current < 0 or typed: no entry selected.
ZoomStep DecideZoomStep(int nID, int current, int count, bool typed, const std::string& currentText);
// The list box's search by text: the first entry after index 0 (wrapping to the top) that
// begins with the text, ignoring case; -1 when none does.
int FindZoomEntry(const std::vector<std::string>& entries, const std::string& text);

// The pan step of SHIFT with a key: Left x + 40, Up y + 40, Right x − 40, Down y − 40, other
// keys 0. None when the key is SHIFT itself or CTRL is held as well.
std::optional<QPoint> ShiftPanStep(int qtKey, bool ctrl);

// Where a printed picture goes: its size on paper (device units) kept when it fits the
// printable area, otherwise shrunk to fit with its proportions; centred in the area.
QRectF PlacePrint(QSizeF picture, QSizeF printable);
