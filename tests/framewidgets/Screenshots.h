#pragma once
// Keeps a picture of a widget when QUORVIN_SCREENSHOTS names a folder, for a person to look at.

#include <QDir>
#include <QImage>
#include <QString>
#include <cstdlib>

inline void KeepScreenshot(const QImage& image, const QString& name) {
  const char* dir = std::getenv("QUORVIN_SCREENSHOTS");
  if (!dir || !*dir) return;
  QDir().mkpath(QString::fromLocal8Bit(dir));
  image.save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}
