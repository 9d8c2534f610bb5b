#pragma once
// libvips, the second imaging engine: the formats Qt's readers lack (WebP, SVG, HEIF/AVIF,
// JPEG XL, JPEG 2000, PSD), every picture decoded below its stored size (shrink-on-load,
// sequential decode), all frames of an animation, the metadata of any format, and saving
// with that metadata kept.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/imaging/Image.h"

namespace Imaging {

// The loaders this program lets libvips use, chosen by the bytes' own signature (never by
// libvips' guess, so a file cannot reach a loader it does not claim to be for).
enum class VipsLoader { None, Jpeg, Png, Gif, Tiff, Webp, Svg, Heif, Jxl, Jp2k, Psd };

VipsLoader SniffVipsLoader(const unsigned char* data, size_t size);

// What a file declares, read without decoding its pixels.
struct VipsHeader {
  VipsLoader loader = VipsLoader::None;
  int width = 0;   // one frame as stored, before the orientation is applied
  int height = 0;
  int bands = 0;
  bool sixteenBit = false;
  int frames = 1;        // more than 1 for an animated GIF or WebP
  int orientation = 1;   // EXIF orientation 1-8
  PixelFormat format = PixelFormat::Undefined;
  PhotoMetadata meta;
};
bool ReadVipsHeader(const unsigned char* data, size_t size, VipsHeader& out);

// A decoded picture: one image per frame, 8-bit (RGB32 / ARGB32) or 16-bit (RGBX64 / RGBA64),
// in the file's own colour space (CMYK is turned into sRGB, its profile then dropped).
struct VipsPicture {
  std::vector<QImage> frames;
  std::vector<int> delays;  // milliseconds per frame, as stored
  int loop = 0;             // 0 plays for ever
  bool profileApplied = false;
};
// scale: output pixels per stored pixel (below 1 shrinks in the decoder where it can; above 1
// only for vector formats). allFrames: every frame of an animation, else the first.
bool DecodeWithVips(const unsigned char* data, size_t size, VipsLoader loader, double scale, bool allFrames,
                    VipsPicture& out);

// Encodes through libvips: "jpeg", "png", "tiff" or "webp". The metadata goes with it and the
// orientation is written as 1 (the pixels are upright). Empty when encoding fails.
QByteArray EncodeWithVips(const QImage& picture, const PhotoMetadata& meta, const std::string& format, int quality);

// A picture opened for reading any part of it at full detail. Formats that cannot seek are
// decoded once, on the first read, into libvips' cache (on disk for a large picture).
struct VipsRegionSource;
std::shared_ptr<VipsRegionSource> OpenRegionSource(const unsigned char* data, size_t size, VipsLoader loader);
// The stored pixels of the rectangle (stored coordinates), at the scale (at most 1), in the
// form DecodeWithVips gives. Null when it cannot be read.
QImage FetchRegion(VipsRegionSource& source, QRect rect, double scale);

// Peak bytes the loader needs beyond its output, for a frame of width × height: libvips'
// loaders for these formats decode a whole frame before it can be shrunk.
bool VipsDecodesWholeFrame(VipsLoader loader);

}  // namespace Imaging
