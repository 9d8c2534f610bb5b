#pragma once
// Camera RAW files (cr2, cr3, nef, arw, dng, orf, rw2, raf): the preview the camera embeds,
// through LibRaw.

#include <QImage>
#include <cstddef>
#include <string>

namespace Imaging {

// True when the bytes are a camera RAW file by their signature (the TIFF-based kinds by a
// DNG version tag or a camera maker's name in the first directory).
bool LooksLikeCameraRaw(const unsigned char* data, size_t size);

struct RawPreview {
  std::string jpeg;  // the preview as JPEG bytes, or
  QImage bitmap;     // as pixels when the camera stored it so
  int orientation = 1;  // EXIF orientation of the preview
};
bool ExtractRawPreview(const unsigned char* data, size_t size, RawPreview& out);

}  // namespace Imaging
