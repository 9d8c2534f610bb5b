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

bool OpenCameraRaw(const unsigned char* data, size_t size, RawFile& out) {
  out = RawFile{};
  Processor raw;
  if (!raw.p || libraw_open_buffer(raw.p, const_cast<unsigned char*>(data), size) != LIBRAW_SUCCESS) return false;
  const libraw_image_sizes_t& sizes = raw.p->sizes;
  if (raw.p->idata.colors >= 1 && sizes.width > 0 && sizes.height > 0 && sizes.raw_width > 0 && sizes.raw_height > 0) {
    out.width = sizes.width;
    out.height = sizes.height;
    out.rawWidth = sizes.raw_width;
    out.rawHeight = sizes.raw_height;
  }
  // LibRaw's flip: 3 half turn, 5 quarter turn counter-clockwise, 6 quarter turn clockwise.
  switch (sizes.flip) {
    case 3: out.orientation = 3; break;
    case 5: out.orientation = 8; break;
    case 6: out.orientation = 6; break;
    default: out.orientation = 1; break;
  }
  if (libraw_unpack_thumb(raw.p) != LIBRAW_SUCCESS) return true;
  int err = 0;
  libraw_processed_image_t* thumb = libraw_dcraw_make_mem_thumb(raw.p, &err);
  if (!thumb) return true;
  std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> owned(thumb, libraw_dcraw_clear_mem);
  if (thumb->type == LIBRAW_IMAGE_JPEG) {
    out.jpeg.assign(reinterpret_cast<const char*>(thumb->data), thumb->data_size);
  } else if (thumb->type == LIBRAW_IMAGE_BITMAP && thumb->colors == 3 && thumb->bits == 8 &&
             size_t(thumb->width) * thumb->height * 3 <= thumb->data_size) {
    out.bitmap = QImage(thumb->data, thumb->width, thumb->height, thumb->width * 3, QImage::Format_RGB888)
                     .convertToFormat(QImage::Format_RGB32);
  }
  return true;
}

QImage DevelopCameraRaw(const unsigned char* data, size_t size, bool halfSize) {
  Processor raw;
  if (!raw.p || libraw_open_buffer(raw.p, const_cast<unsigned char*>(data), size) != LIBRAW_SUCCESS) return {};
  libraw_output_params_t& params = raw.p->params;
  params.half_size = halfSize ? 1 : 0;
  params.output_bps = 8;
  params.output_color = 1;  // sRGB
  params.use_camera_wb = 1;
  params.user_flip = 0;     // turned upright by the caller, as every other picture
  if (libraw_unpack(raw.p) != LIBRAW_SUCCESS || libraw_dcraw_process(raw.p) != LIBRAW_SUCCESS) return {};
  int err = 0;
  libraw_processed_image_t* image = libraw_dcraw_make_mem_image(raw.p, &err);
  if (!image) return {};
  std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> owned(image, libraw_dcraw_clear_mem);
  if (image->type != LIBRAW_IMAGE_BITMAP || image->bits != 8 || image->width == 0 || image->height == 0 ||
      (image->colors != 3 && image->colors != 1) ||
      size_t(image->width) * image->height * image->colors > image->data_size)
    return {};
  const QImage::Format format = image->colors == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8;
  return QImage(image->data, image->width, image->height, image->width * image->colors, format)
      .convertToFormat(QImage::Format_RGB32);
}

double DevelopBytes(const RawFile& raw, bool halfSize) {
  const double cells = double(raw.rawWidth) * double(raw.rawHeight);
  const double out = double(raw.width) * double(raw.height) / (halfSize ? 4.0 : 1.0);
  return cells * 2 + out * (8 + 3);
}

}  // namespace Imaging
