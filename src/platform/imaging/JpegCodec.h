#pragma once
// JPEG decoding straight through libjpeg-turbo: full size into a 32-bit picture, or reduced by
// 1/2, 1/4 or 1/8 in the decoder itself, and the thumbnail that EXIF data may carry.

#include <QImage>
#include <cstddef>
#include <string>

namespace Imaging {

// Decodes the JPEG in the bytes. With a minimum size, the decoder reduces the picture as far
// as it can while keeping at least that size. Null when the bytes cannot be decoded or hold
// a colour model this road does not take (CMYK).
QImage DecodeJpeg(const unsigned char* data, size_t size, int minWidth = 0, int minHeight = 0);

// The EXIF orientation (1-8, 1 when absent) and the ICC profile (empty when absent) of a JPEG,
// read from its segments up to the image data. False when the segments run past the bytes
// given (read more of the file, or ask the general reader).
bool ReadJpegTags(const unsigned char* data, size_t size, int& orientation, std::string& icc);

// Finds the JPEG thumbnail inside EXIF data: its offset and length within the bytes.
bool FindExifThumbnail(const unsigned char* data, size_t size, size_t& offset, size_t& length);

}  // namespace Imaging
