#pragma once
// A measure for layout tests: every character 10 pixels wide, wide (CJK) ones 20, the
// replacement character 7.

#include <QString>

inline int FixedWidth(const QString& s) {
  int w = 0;
  for (QChar c : s) w += c.unicode() == 0xFFFD ? 7 : c.unicode() >= 0x3000 ? 20 : 10;
  return w;
}
