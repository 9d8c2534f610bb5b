#pragma once
// Camera RAW files (cr2, cr3, nef, arw, dng, orf, rw2, raf) through LibRaw: the preview the
// camera embeds, and the sensor data developed when the preview is missing or too small.

#include <QImage>
#include <cstddef>
#include <string>

namespace Imaging {

// True when the bytes are a camera RAW file by their signature (the TIFF-based kinds by a
// DNG version tag or a camera maker's name in the first directory).
bool LooksLikeCameraRaw(const unsigned char* data, size_t size);

// What a RAW file holds, read without developing it.
struct RawFile {
  int width = 0, height = 0;        // the developed picture, before the orientation is applied
  int rawWidth = 0, rawHeight = 0;  // the sensor cells stored
  int orientation = 1;              // EXIF orientation of the picture and its preview
  std::string jpeg;                 // the preview as JPEG bytes, or
  QImage bitmap;                    // as pixels when the camera stored it so; both empty without one
};
// False when LibRaw cannot read the bytes as a RAW file.
bool OpenCameraRaw(const unsigned char* data, size_t size, RawFile& out);

// Develops the sensor data into 8-bit sRGB (RGB32) as stored, before the orientation is applied:
// at full size, or at half size (each 2 × 2 block of sensor cells one pixel, the cheap road).
// Null when it cannot be developed.
QImage DevelopCameraRaw(const unsigned char* data, size_t size, bool halfSize);

// Bytes developing takes beyond the output picture: the unpacked sensor cells, LibRaw's
// four-channel 16-bit working picture and its 8-bit copy of the result.
double DevelopBytes(const RawFile& raw, bool halfSize);

}  // namespace Imaging
