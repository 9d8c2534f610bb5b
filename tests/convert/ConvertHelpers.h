#pragma once
// Small pictures made on the spot, and a way to answer the modal dialogs a test opens.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <functional>
#include <string>

#include "TestSupport.h"
#include "platform/imaging/Image.h"

namespace convert_test {

using test::Quarters;

inline bool WritePicture(const std::string& path, int w, int h, const char* format = nullptr) {
  if (format && std::string(format) == "gif")  // Qt has no GIF writer
    return Imaging::CImage::FromQImage(Quarters(w, h), Imaging::PixelFormat::Indexed8).Save(path, "image/gif", 0) ==
           Imaging::SaveStatus::Ok;
  return Quarters(w, h).save(QString::fromStdString(path), format, 95);
}

// The colour class of a pixel: 'r', 'g', 'b' or '?'.
inline char ColourAt(const QImage& img, int x, int y) {
  const QRgb c = img.pixel(x, y);
  if (qRed(c) > 150 && qGreen(c) < 90 && qBlue(c) < 90) return 'r';
  if (qGreen(c) > 110 && qRed(c) < 90 && qBlue(c) < 90) return 'g';
  if (qBlue(c) > 150 && qRed(c) < 90 && qGreen(c) < 90) return 'b';
  return '?';
}

// The four corners, clockwise from the top left.
inline std::string Corners(const QImage& img) {
  const int w = img.width() - 2, h = img.height() - 2;
  return {ColourAt(img, 1, 1), ColourAt(img, w, 1), ColourAt(img, w, h), ColourAt(img, 1, h)};
}

// Calls act with the modal widget as soon as one of type T is up (polling, so a dialog opened
// from inside another's loop is found too).
template <typename T>
void WhenModal(std::function<void(T*)> act, int triesLeft = 500) {
  QTimer::singleShot(10, qApp, [act, triesLeft] {
    if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
      act(w);
    } else if (triesLeft > 0) {
      WhenModal<T>(act, triesLeft - 1);
    }
  });
}

}  // namespace convert_test
