#include "platform/imaging/RawCodec.h"

#include <cstring>
#include <memory>

#include <libraw/libraw.h>

namespace Imaging {
namespace {

bool TiffNamesACamera(const unsigned char* d, size_t n) {
  if (n < 8) return false;
  const bool little = d[0] == 'I';
  auto u16 = [&](size_t o) -> uint32_t {
    if (o + 2 > n) return 0;
    return little ? uint32_t(d[o]) | uint32_t(d[o + 1]) << 8 : uint32_t(d[o]) << 8 | d[o + 1];
  };
  auto u32 = [&](size_t o) -> uint32_t { return little ? u16(o) | u16(o + 2) << 16 : u16(o) << 16 | u16(o + 2); };
  const size_t ifd = u32(4);
  const uint32_t count = u16(ifd);
  for (uint32_t i = 0; i < count && ifd + 2 + 12 * size_t(i + 1) <= n; ++i) {
    const size_t e = ifd + 2 + 12 * size_t(i);
    const uint32_t tag = u16(e);
    if (tag == 50706) return true;  // DNGVersion
    if (tag == 271) {               // Make
      const uint32_t len = u32(e + 4);
      const size_t at = len <= 4 ? e + 8 : u32(e + 8);
      if (at >= n) return false;
      const std::string make(reinterpret_cast<const char*>(d + at), std::min<size_t>(len, n - at));
      for (const char* maker : {"NIKON", "SONY", "Canon", "PENTAX", "OLYMPUS", "Panasonic", "FUJIFILM", "LEICA"})
        if (make.rfind(maker, 0) == 0) return true;
    }
  }
  return false;
}

struct Processor {
  libraw_data_t* p = libraw_init(0);
  ~Processor() {
    if (p) libraw_close(p);
  }
};

}  // namespace

bool LooksLikeCameraRaw(const unsigned char* d, size_t n) {
  auto starts = [&](const char* magic, size_t len) { return n >= len && std::memcmp(d, magic, len) == 0; };
  if (starts("FUJIFILMCCD-RAW", 15) || starts("IIRO", 4) || starts("IIRS", 4) || starts("MMOR", 4) ||
      starts("IIU\0", 4))
    return true;
  if (n >= 12 && std::memcmp(d + 4, "ftypcrx ", 8) == 0) return true;
  if (starts("II*\0", 4) && n >= 10 && std::memcmp(d + 8, "CR", 2) == 0) return true;
  return (starts("II*\0", 4) || starts("MM\0*", 4)) && TiffNamesACamera(d, n);
}

bool ExtractRawPreview(const unsigned char* data, size_t size, RawPreview& out) {
  out = RawPreview{};
  Processor raw;
  if (!raw.p || libraw_open_buffer(raw.p, const_cast<unsigned char*>(data), size) != LIBRAW_SUCCESS) return false;
  if (libraw_unpack_thumb(raw.p) != LIBRAW_SUCCESS) return false;
  int err = 0;
  libraw_processed_image_t* thumb = libraw_dcraw_make_mem_thumb(raw.p, &err);
  if (!thumb) return false;
  std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> owned(thumb, libraw_dcraw_clear_mem);
  if (thumb->type == LIBRAW_IMAGE_JPEG) {
    out.jpeg.assign(reinterpret_cast<const char*>(thumb->data), thumb->data_size);
  } else if (thumb->type == LIBRAW_IMAGE_BITMAP && thumb->colors == 3 && thumb->bits == 8 &&
             size_t(thumb->width) * thumb->height * 3 <= thumb->data_size) {
    out.bitmap = QImage(thumb->data, thumb->width, thumb->height, thumb->width * 3, QImage::Format_RGB888)
                     .convertToFormat(QImage::Format_RGB32);
  } else {
    return false;
  }
  // LibRaw's flip: 3 half turn, 5 quarter turn counter-clockwise, 6 quarter turn clockwise.
  switch (raw.p->sizes.flip) {
    case 3: out.orientation = 3; break;
    case 5: out.orientation = 8; break;
    case 6: out.orientation = 6; break;
    default: out.orientation = 1; break;
  }
  return true;
}

}  // namespace Imaging
