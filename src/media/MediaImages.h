#pragma once
// The media bar's images, painted here: button strips (233 bright, 234 darker; nine 26-pixel
// images: play, stop, reverse, fast forward, pause, two unused, sound on, sound off), step
// arrows (212, 213; five 22-pixel images, 2 left and 3 right), slider channels (236/237
// position, 240/241 volume) and thumbs (238/239 position, 242/243 volume).

#include <QImage>
#include <QRgb>

enum {
  IDB_STEP_NORMAL = 212,
  IDB_STEP_PRESSED = 213,
  IDB_BUTTONS_IN = 233,
  IDB_BUTTONS_OUT = 234,
  IDB_POS_CHANNEL = 236,
  IDB_POS_CHANNEL_ACTIVE = 237,
  IDB_POS_THUMB = 238,
  IDB_POS_THUMB_ACTIVE = 239,
  IDB_VOL_CHANNEL = 240,
  IDB_VOL_CHANNEL_ACTIVE = 241,
  IDB_VOL_THUMB = 242,
  IDB_VOL_THUMB_ACTIVE = 243,
};

inline constexpr QRgb MEDIA_TRANSPARENT = 0xFF00FF;  // magenta, in the button and arrow strips
inline constexpr QRgb TRANSPARENT_FROM_PIXEL = 0xFF000000;

// The scale the bar's images are drawn at for the screens in use: 1, or the device pixel
// ratio rounded up.
int MediaImageScale();
// A bar image by id, drawn at the scale (scale times the pixels, that device pixel ratio); a
// null image for an unknown id.
QImage LoadMediaBitmap(int id, int scale = 1);
// Image i of width w (in logical pixels) from a strip: x = w × i, the strip's full height.
QImage LoadStripImage(int id, int w, int i, int scale = 1);
// The image with its transparent colour (or the colour at (x, y) when the colour is
// TRANSPARENT_FROM_PIXEL) made see-through.
QImage MaskImage(const QImage& image, QRgb transparent, int x = 0, int y = 0);
