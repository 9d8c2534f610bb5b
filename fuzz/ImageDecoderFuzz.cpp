// libFuzzer harness for the imaging layer's own parsing: the header reader (size and pixel
// format of every format), the TGA decoder and the whole decode from memory.

#include <cstddef>
#include <cstdint>

#include "platform/imaging/Image.h"
#include "platform/imaging/ImageHeader.h"
#include "platform/imaging/TgaCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Imaging::ImageHeader h = Imaging::ParseImageHeader(data, size);
  if (h.width < 0 || h.height < 0) __builtin_trap();
  const QImage tga = Imaging::DecodeTga(data, size);
  if (!tga.isNull() && (qint64(tga.width()) * tga.height() > Imaging::MAX_DECODE_PIXELS)) __builtin_trap();
  const Imaging::CImage img = Imaging::CImage::FromMemory(data, size);
  if (img.Width() < 0 || (img.Width() == 0) != (img.Format() == Imaging::PixelFormat::Undefined)) __builtin_trap();
  return 0;
}
