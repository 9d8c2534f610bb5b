#pragma once
// The program's own reader for icon files (.ico), the shell icon of a cursor file, and the
// one-line description of an image ("640x480x24b").

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/imaging/Image.h"

// One image of an icon file as the reader keeps it.
struct IconImage {
  uint32_t nWidth = 0;
  uint32_t nHeight = 0;  // the header's height / 2: it covers the colour and transparency masks
  uint32_t nColorDepth = 0;  // planes × bits per pixel
  std::string bytes;         // header, palette, colour mask, transparency mask (or a PNG)
};

// Parses an icon file's bytes into its images; false when the file is refused (not type 1,
// count 0, a directory or image cut short).
bool ReadIconImages(const std::string& file, std::vector<IconImage>& images);
// Index of the image to show: greatest width, then greatest depth, first wins. -1 when empty.
int ChooseIconImage(const std::vector<IconImage>& images);
// Turns one stored image (a bitmap with its mask at 1, 4, 8, 24 or 32 bits, or a PNG) into a
// picture with alpha. Null when the bytes cannot be drawn.
QImage IconImageToPicture(const IconImage& image);

// The icon of an icon file, or a null image for none.
QImage LoadIconFile(const std::string& path);
// The file's own icon as the desktop shows it: for a cursor file, the cursor's picture.
QImage GetShellFileIcon(const std::string& path);

int BitsPerPixelOf(Imaging::PixelFormat format);
// "%dx%dx%db": width, height, bits per pixel.
std::string GetImageInfoText(const Imaging::CImage& image);
// The same for a picture known by its size and format.
std::string GetImageInfoText(int width, int height, Imaging::PixelFormat format);
