#pragma once

#include <climits>
// What an image file's own header declares: its kind, size and pixel format, read without
// decoding (so a header claiming 100,000 × 100,000 pixels is refused before any allocation).

#include <cstddef>
#include <string>

#include "platform/imaging/Image.h"

namespace Imaging {

enum class FileFormat { Unknown, Png, Jpeg, Gif, Bmp, Tiff, Tga, Ico };

struct ImageHeader {
  FileFormat kind = FileFormat::Unknown;
  long long width = 0;   // 0 when the header does not say
  long long height = 0;
  PixelFormat format = PixelFormat::Undefined;
  long long decoderBytes = 0;  // buffers the decoder needs whatever the output scale
  long long minimumBytes = 0;  // the least a file can hold with that many pixels of honest data
};

ImageHeader ParseImageHeader(const unsigned char* data, size_t size);
// The header of a regular file from its first bytes only (what a budget needs to know before
// the file is read); an unknown kind with size 0 when it cannot be read.
ImageHeader ReadImageHeader(const std::string& path);

// a × b for sizes read from a file, which may claim anything: the largest value a long long
// holds when the true product would not fit.
inline long long SaturatingProduct(long long a, long long b) {
  long long product = 0;
  return __builtin_mul_overflow(a, b, &product) ? LLONG_MAX : product;
}

}  // namespace Imaging
