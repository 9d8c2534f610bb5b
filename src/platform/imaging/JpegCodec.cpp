#include "platform/imaging/JpegCodec.h"

#include <QSysInfo>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "platform/imaging/Image.h"

namespace Imaging {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void OnError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}
void OnMessage(j_common_ptr) {}  // damaged data is decoded as far as it goes, silently

// Kept on the heap so that nothing a longjmp skips over needs its destructor.
struct DecodeState {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  QImage image;
  std::vector<JSAMPROW> rows;
};

}  // namespace

QImage DecodeJpeg(const unsigned char* data, size_t size, int minWidth, int minHeight) {
  if (!data || size < 4) return {};
  auto st = std::make_unique<DecodeState>();
  st->cinfo.err = jpeg_std_error(&st->err.base);
  st->err.base.error_exit = OnError;
  st->err.base.output_message = OnMessage;
  jpeg_create_decompress(&st->cinfo);
  // The decoder's own buffers (a progressive file's coefficients) count against the budget:
  // beyond it libjpeg stops with an error rather than allocating.
  st->cinfo.mem->max_memory_to_use = long(DecodeBudget());
  if (setjmp(st->err.jump)) {
    jpeg_destroy_decompress(&st->cinfo);
    return {};
  }
  jpeg_mem_src(&st->cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&st->cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&st->cinfo);
    return {};
  }
  if (st->cinfo.jpeg_color_space == JCS_CMYK || st->cinfo.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&st->cinfo);
    return {};
  }
  // QImage::Format_RGB32 is 0xffRRGGBB in native order: B, G, R, 0xff in memory here.
  st->cinfo.out_color_space = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  if (minWidth > 0 && minHeight > 0) {
    unsigned denom = 8;
    while (denom > 1 && ((st->cinfo.image_width + denom - 1) / denom < unsigned(minWidth) ||
                         (st->cinfo.image_height + denom - 1) / denom < unsigned(minHeight)))
      denom /= 2;
    st->cinfo.scale_num = 1;
    st->cinfo.scale_denom = denom;
  }
  jpeg_calc_output_dimensions(&st->cinfo);
  // Refused before any pixel memory is taken: an EXIF thumbnail's header is as untrusted as
  // the file's own.
  if (qint64(st->cinfo.output_width) * st->cinfo.output_height > MAX_DECODE_PIXELS) {
    jpeg_destroy_decompress(&st->cinfo);
    return {};
  }
  jpeg_start_decompress(&st->cinfo);
  const int w = int(st->cinfo.output_width), h = int(st->cinfo.output_height);
  st->image = QImage(w, h, QImage::Format_RGB32);
  if (st->image.isNull()) {
    jpeg_destroy_decompress(&st->cinfo);
    return {};
  }
  st->rows.resize(size_t(h));
  for (int y = 0; y < h; ++y) st->rows[size_t(y)] = st->image.scanLine(y);
  while (st->cinfo.output_scanline < st->cinfo.output_height) {
    const JDIMENSION line = st->cinfo.output_scanline;
    const JDIMENSION left = st->cinfo.output_height - line;
    if (jpeg_read_scanlines(&st->cinfo, st->rows.data() + line, left) == 0) break;
  }
  jpeg_finish_decompress(&st->cinfo);
  jpeg_destroy_decompress(&st->cinfo);
  return std::move(st->image);
}

bool FindExifThumbnail(const unsigned char* data, size_t size, size_t& offset, size_t& length) {
  auto be16 = [&](size_t off) -> uint32_t { return off + 2 <= size ? uint32_t(data[off]) << 8 | data[off + 1] : 0; };
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  size_t off = 2;
  while (off + 4 <= size && data[off] == 0xFF) {
    const uint32_t marker = data[off + 1];
    const size_t len = be16(off + 2);
    if (marker == 0xDA || marker == 0xD9 || len < 2) return false;
    const size_t segEnd = off + 2 + len;
    if (segEnd > size) return false;
    if (marker == 0xE1 && len >= 16 && std::memcmp(data + off + 4, "Exif\0\0", 6) == 0) {
      const unsigned char* tiff = data + off + 10;
      const size_t tiffSize = segEnd - (off + 10);
      const bool little = tiff[0] == 'I';
      auto u16 = [&](size_t o) -> uint32_t {
        if (o + 2 > tiffSize) return 0;
        return little ? uint32_t(tiff[o]) | uint32_t(tiff[o + 1]) << 8 : uint32_t(tiff[o]) << 8 | tiff[o + 1];
      };
      auto u32 = [&](size_t o) -> uint32_t {
        if (o + 4 > tiffSize) return 0;
        return little ? u16(o) | u16(o + 2) << 16 : u16(o) << 16 | u16(o + 2);
      };
      const size_t ifd0 = u32(4);
      if (ifd0 == 0 || ifd0 >= tiffSize) return false;
      const size_t ifd1 = u32(ifd0 + 2 + 12 * size_t(u16(ifd0)));
      if (ifd1 == 0 || ifd1 >= tiffSize) return false;
      size_t thumbOff = 0, thumbLen = 0;
      const uint32_t count = u16(ifd1);
      for (uint32_t i = 0; i < count; ++i) {
        const size_t e = ifd1 + 2 + 12 * size_t(i);
        if (e + 12 > tiffSize) break;
        if (u16(e) == 0x0201) thumbOff = u32(e + 8);
        if (u16(e) == 0x0202) thumbLen = u32(e + 8);
      }
      if (thumbOff == 0 || thumbLen < 4 || thumbOff > tiffSize || thumbLen > tiffSize - thumbOff) return false;
      if (tiff[thumbOff] != 0xFF || tiff[thumbOff + 1] != 0xD8) return false;
      offset = size_t(tiff - data) + thumbOff;
      length = thumbLen;
      return true;
    }
    off = segEnd;
  }
  return false;
}

}  // namespace Imaging
