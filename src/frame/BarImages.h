#pragma once
// The program's own bitmaps: image strips for the menus and the tool bars, the key colour
// that makes their background transparent, the embossed look of disabled icons, and the
// application icon.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QString>

class QPainter;
class QRect;

// A 3-D rectangle: top and left edges in one colour, bottom and right edges in the other.
void Draw3dRect(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight);

// Tool-bar image size.
inline constexpr int BAR_IMAGE_CX = 22;
inline constexpr int BAR_IMAGE_CY = 20;
// The menu strips' transparent colour.
inline constexpr QRgb MENU_KEY_COLOUR = 0xFFFF00FF;

// The application icon in its sizes (":/images/quorvin.png" is the largest, 256 x 256).
inline constexpr const char* APP_ICON_PATH = ":/images/quorvin.png";
QIcon ApplicationIcon();

// Every bitmap is drawn at 1x and at 2x (for screens of twice the density or more).
inline constexpr int BITMAP_SCALES[] = {1, 2};
// The drawing to use on a device of the pixel ratio: 1 up to 1x, else 2.
int BitmapScaleFor(qreal devicePixelRatio);

// Resource path of a numbered bitmap at scale 1 or 2; empty when the number is not one of ours.
QString BitmapResourcePath(int nBitmap, int scale = 1);
// The bitmap as 24-bit colour, at scale 1 or 2 (twice the pixels, device pixel ratio 2); a
// null image when it is missing.
QImage LoadBitmapStrip(int nBitmap, int scale = 1);
// The key colour of a tool-bar strip: its bottom-left pixel.
QRgb BottomLeftKey(const QImage& strip);
// Image `index` of width cx cut from a strip, with every pixel of the key colour made
// transparent. A null image when the strip has no such image.
QImage CutMaskedImage(const QImage& strip, int index, int cx, QRgb key);

// The image with its near-black ink (marks, outlines) in the given text colour, for a text
// colour that is light: on a dark palette the ink would vanish. Unchanged for a dark text
// colour.
QImage InkInTextColour(const QImage& image, QColor text);

// The icon reduced to black on white (dark pixels black, light and transparent ones
// white): what the embossed look is made from.
QImage ToEmbossSource(const QImage& icon);
// Draws the embossed (disabled) look of an icon onto dest at pos (device pixels): the
// icon on white, copied one pixel right and down with "inverted source OR destination",
// then in place with AND, then grey 0x7F7F7F where the icon is dark ORed in place.
void DrawEmbossed(QImage& dest, QPoint pos, const QImage& icon);
// The embossed look of an icon on its own, over the given background, whose pixels stay
// transparent.
QImage EmbossedImage(const QImage& icon, QColor background);
