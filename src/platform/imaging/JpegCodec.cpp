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

namespace {

// The TIFF data of an EXIF block, read in its own byte order; reads past the end give 0.
struct TiffBytes {
  const unsigned char* p;
  size_t size;
  bool little;
  TiffBytes(const unsigned char* data, size_t n) : p(data), size(n), little(n > 0 && data[0] == 'I') {}
  uint32_t U16(size_t o) const {
    if (o + 2 > size) return 0;
    return little ? uint32_t(p[o]) | uint32_t(p[o + 1]) << 8 : uint32_t(p[o]) << 8 | p[o + 1];
  }
  uint32_t U32(size_t o) const {
    if (o + 4 > size) return 0;
    return little ? U16(o) | U16(o + 2) << 16 : U16(o) << 16 | U16(o + 2);
  }
};

}  // namespace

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
      const TiffBytes t(tiff, tiffSize);
      auto u16 = [&](size_t o) { return t.U16(o); };
      auto u32 = [&](size_t o) { return t.U32(o); };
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

namespace {

// The orientation tag of IFD0 in an EXIF block's TIFF data; 1 when there is none.
int ExifOrientation(const unsigned char* tiff, size_t size) {
  if (size < 8 || !(tiff[0] == tiff[1] && (tiff[0] == 'I' || tiff[0] == 'M'))) return 1;
  const TiffBytes t(tiff, size);
  auto u16 = [&](size_t o) { return t.U16(o); };
  auto u32 = [&](size_t o) { return t.U32(o); };
  const size_t ifd0 = u32(4);
  if (ifd0 == 0 || ifd0 + 2 > size) return 1;
  const uint32_t count = u16(ifd0);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t e = ifd0 + 2 + 12 * size_t(i);
    if (e + 12 > size) break;
    if (u16(e) == 0x0112 && u16(e + 2) == 3) {
      const uint32_t v = u16(e + 8);
      return v >= 1 && v <= 8 ? int(v) : 1;
    }
  }
  return 1;
}

}  // namespace

bool ReadJpegTags(const unsigned char* data, size_t size, int& orientation, std::string& icc) {
  orientation = 1;
  icc.clear();
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  // ICC_PROFILE chunks by their sequence number (1-based), joined in order at the end.
  std::vector<std::string> chunks;
  bool exifSeen = false;
  size_t off = 2;
  while (off + 4 <= size) {
    if (data[off] != 0xFF) return false;
    const uint32_t marker = data[off + 1];
    if (marker == 0xFF) {  // fill byte
      ++off;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) {
      size_t total = 0;
      for (const std::string& c : chunks) total += c.size();
      icc.reserve(total);
      for (const std::string& c : chunks) icc += c;
      return true;
    }
    const size_t len = size_t(data[off + 2]) << 8 | data[off + 3];
    if (len < 2 || off + 2 + len > size) return false;
    const unsigned char* body = data + off + 4;
    const size_t bodySize = len - 2;
    if (marker == 0xE1 && !exifSeen && bodySize >= 14 && std::memcmp(body, "Exif\0\0", 6) == 0) {
      orientation = ExifOrientation(body + 6, bodySize - 6);
      exifSeen = true;
    } else if (marker == 0xE2 && bodySize >= 14 && std::memcmp(body, "ICC_PROFILE\0", 12) == 0) {
      const unsigned seq = body[12], count = body[13];
      if (seq >= 1 && seq <= count) {
        if (chunks.size() < count) chunks.resize(count);
        chunks[seq - 1].assign(reinterpret_cast<const char*>(body + 14), bodySize - 14);
      }
    }
    off += 2 + len;
  }
  return false;
}

}  // namespace Imaging
