#pragma once
// Dialog layouts are given in dialog units: a quarter of the dialog font's average character
// width across and an eighth of its height down.

#include <QFont>
#include <QFontMetrics>
#include <QRect>

inline QRect DialogUnitsToPixels(const QFont& font, int x, int y, int cx, int cy) {
  const QFontMetrics fm(font);
  const int w = fm.averageCharWidth(), h = fm.height();
  return QRect(x * w / 4, y * h / 8, cx * w / 4, cy * h / 8);
}
