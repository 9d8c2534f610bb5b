#include "platform/imaging/VipsCodec.h"
#include "platform/imaging/TiffExif.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include <vips/vips.h>

namespace Imaging {
namespace {

void Start() {
  static std::once_flag once;
  std::call_once(once, [] {
    vips_init("quorvin");
    // Cached operations would keep pictures (and pointers into freed file bytes) alive.
    vips_cache_set_max(0);
    vips_cache_set_max_mem(0);
    vips_concurrency_set(4);
    // Damaged files are decoded as far as they go; libvips' warnings about them are noise here.
    g_log_set_handler("VIPS", GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
                      [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
  });
}

}  // namespace

void StartImaging() { Start(); }

namespace {

// Owns one VipsImage reference.
struct Ref {
  VipsImage* p = nullptr;
  Ref() = default;
  explicit Ref(VipsImage* image) : p(image) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() { Reset(); }
  void Reset(VipsImage* image = nullptr) {
    if (p) g_object_unref(p);
    p = image;
  }
  // Replaces the image by the result of an operation; false (image kept) when it failed.
  template <typename Op>
  bool Then(Op op) {
    VipsImage* out = nullptr;
    if (op(p, &out) != 0 || !out) {
      vips_error_clear();
      return false;
    }
    Reset(out);
    return true;
  }
};

bool HasFtypBrand(const unsigned char* d, size_t n) {
  if (n < 12 || std::memcmp(d + 4, "ftyp", 4) != 0) return false;
  static const char* const brands[] = {"heic", "heix", "hevc", "heim", "heis", "hevm", "hevs", "mif1", "msf1", "avif", "avis"};
  for (const char* b : brands)
    if (std::memcmp(d + 8, b, 4) == 0) return true;
  return false;
}

bool LooksLikeSvg(const unsigned char* d, size_t n) {
  const std::string head(reinterpret_cast<const char*>(d), std::min<size_t>(n, 4096));
  size_t i = head.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (i < head.size() && std::isspace(static_cast<unsigned char>(head[i]))) ++i;
  if (head.compare(i, 1, "<") != 0) return false;
  return head.find("<svg") != std::string::npos;
}

VipsImage* Load(VipsLoader loader, const unsigned char* data, size_t size, double scale, bool allFrames,
                VipsAccess access, double& remaining) {
  void* buf = const_cast<unsigned char*>(data);
  VipsImage* out = nullptr;
  const int n = allFrames ? -1 : 1;
  remaining = scale;
  int rc = -1;
  switch (loader) {
    case VipsLoader::Jpeg: {
      int shrink = 8;
      while (shrink > 1 && 1.0 / shrink < scale - 1e-9) shrink /= 2;
      remaining = scale * shrink;
      rc = vips_jpegload_buffer(buf, size, &out, "shrink", shrink, "access", access, nullptr);
      break;
    }
    case VipsLoader::Webp:
      remaining = 1.0;
      rc = scale < 1.0 ? vips_webpload_buffer(buf, size, &out, "n", n, "scale", scale, "access", access, nullptr)
                       : vips_webpload_buffer(buf, size, &out, "n", n, "access", access, nullptr);
      break;
    case VipsLoader::Svg:
      remaining = 1.0;
      rc = vips_svgload_buffer(buf, size, &out, "scale", scale, "access", access, nullptr);
      break;
    case VipsLoader::Gif: rc = vips_gifload_buffer(buf, size, &out, "n", n, "access", access, nullptr); break;
    case VipsLoader::Png: rc = vips_pngload_buffer(buf, size, &out, "access", access, nullptr); break;
    case VipsLoader::Tiff: rc = vips_tiffload_buffer(buf, size, &out, "access", access, nullptr); break;
    case VipsLoader::Heif: rc = vips_heifload_buffer(buf, size, &out, "access", access, nullptr); break;
    case VipsLoader::Jxl: rc = vips_jxlload_buffer(buf, size, &out, "access", access, nullptr); break;
    case VipsLoader::Jp2k: rc = vips_jp2kload_buffer(buf, size, &out, "access", access, nullptr); break;
    case VipsLoader::Psd: rc = vips_magickload_buffer(buf, size, &out, "access", access, nullptr); break;
    case VipsLoader::None: break;
  }
  if (rc != 0) {
    vips_error_clear();
    if (out) g_object_unref(out);
    return nullptr;
  }
  return out;
}

std::string Blob(VipsImage* img, const char* name) {
  const void* data = nullptr;
  size_t len = 0;
  if (vips_image_get_typeof(img, name) == 0 || vips_image_get_blob(img, name, &data, &len) != 0 || !data) {
    vips_error_clear();
    return {};
  }
  return std::string(static_cast<const char*>(data), len);
}

PixelFormat FormatOf(int bands, bool sixteen, bool palette) {
  if (palette) return PixelFormat::Indexed8;
  switch (bands) {
    case 1: return sixteen ? PixelFormat::Grey16 : PixelFormat::Indexed8;
    case 2: return sixteen ? PixelFormat::ARGB64 : PixelFormat::ARGB32;
    case 3: return sixteen ? PixelFormat::RGB48 : PixelFormat::RGB24;
    default: return sixteen ? PixelFormat::ARGB64 : PixelFormat::ARGB32;
  }
}

// Any colour model and depth as 4-band sRGB (or 16-bit RGB), alpha last.
bool ToRgba(Ref& img, bool& profileApplied) {
  const VipsInterpretation interp = vips_image_get_interpretation(img.p);
  const bool sixteen = vips_image_get_format(img.p) == VIPS_FORMAT_USHORT;
  if (interp == VIPS_INTERPRETATION_CMYK) {
    if (!img.Then([](VipsImage* in, VipsImage** out) {
          return vips_icc_transform(in, out, "srgb", "embedded", TRUE, "input_profile", "cmyk", nullptr);
        }))
      return false;
    profileApplied = true;
  } else if (interp != VIPS_INTERPRETATION_sRGB && interp != VIPS_INTERPRETATION_RGB16 &&
             interp != VIPS_INTERPRETATION_B_W && interp != VIPS_INTERPRETATION_GREY16 &&
             interp != VIPS_INTERPRETATION_RGB && interp != VIPS_INTERPRETATION_MULTIBAND) {
    const VipsInterpretation target = sixteen ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB;
    if (!img.Then([target](VipsImage* in, VipsImage** out) { return vips_colourspace(in, out, target, nullptr); }))
      return false;
  }
  const VipsBandFormat format = vips_image_get_format(img.p);
  if (format != VIPS_FORMAT_UCHAR && format != VIPS_FORMAT_USHORT &&
      !img.Then([](VipsImage* in, VipsImage** out) { return vips_cast_uchar(in, out, nullptr); }))
    return false;
  const bool wide = vips_image_get_format(img.p) == VIPS_FORMAT_USHORT;
  const double opaque = wide ? 65535.0 : 255.0;
  int bands = vips_image_get_bands(img.p);
  if (bands > 4 && !img.Then([](VipsImage* in, VipsImage** out) { return vips_extract_band(in, out, 0, "n", 4, nullptr); }))
    return false;
  bands = std::min(bands, 4);
  if (bands <= 2) {
    // Grey (and alpha): the grey band three times.
    if (!img.Then([bands](VipsImage* in, VipsImage** out) {
          VipsImage* grey = nullptr;
          if (vips_extract_band(in, &grey, 0, nullptr) != 0) return -1;
          VipsImage* parts[4] = {grey, grey, grey, nullptr};
          int count = 3;
          VipsImage* alpha = nullptr;
          if (bands == 2) {
            if (vips_extract_band(in, &alpha, 1, nullptr) != 0) {
              g_object_unref(grey);
              return -1;
            }
            parts[count++] = alpha;
          }
          const int rc = vips_bandjoin(parts, out, count, nullptr);
          g_object_unref(grey);
          if (alpha) g_object_unref(alpha);
          return rc;
        }))
      return false;
    bands = bands == 2 ? 4 : 3;
  }
  if (bands == 3 &&
      !img.Then([opaque](VipsImage* in, VipsImage** out) { return vips_bandjoin_const1(in, out, opaque, nullptr); }))
    return false;
  return true;
}

// libvips writes straight into the picture's own rows, which are then converted in place.
QImage ToQImage(Ref& img, bool alpha) {
  const bool wide = vips_image_get_format(img.p) == VIPS_FORMAT_USHORT;
  const int w = vips_image_get_width(img.p), h = vips_image_get_height(img.p);
  QImage out(w, h, wide ? (alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64)
                        : (alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888));
  if (out.isNull() || out.bytesPerLine() != qsizetype(w) * (wide ? 8 : 4)) return {};
  Ref target(vips_image_new_from_memory(out.bits(), size_t(out.sizeInBytes()), w, h, 4,
                                        wide ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR));
  if (!target.p || vips_image_write(img.p, target.p) != 0) {
    vips_error_clear();
    return {};
  }
  if (wide) out.convertTo(alpha ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBX64);
  else out.convertTo(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  return out;
}

}  // namespace

VipsLoader SniffVipsLoader(const unsigned char* d, size_t n) {
  auto starts = [&](const char* magic, size_t len) { return n >= len && std::memcmp(d, magic, len) == 0; };
  if (starts("\xFF\xD8\xFF", 3)) return VipsLoader::Jpeg;
  if (starts("\x89PNG\r\n\x1a\n", 8)) return VipsLoader::Png;
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return VipsLoader::Gif;
  if (starts("II*\0", 4) || starts("MM\0*", 4)) return VipsLoader::Tiff;
  if (n >= 12 && starts("RIFF", 4) && std::memcmp(d + 8, "WEBP", 4) == 0) return VipsLoader::Webp;
  if (HasFtypBrand(d, n)) return VipsLoader::Heif;
  if (starts("\xFF\x0A", 2) || starts("\0\0\0\x0CJXL \r\n\x87\n", 12)) return VipsLoader::Jxl;
  if (starts("\0\0\0\x0CjP  \r\n\x87\n", 12) || starts("\xFF\x4F\xFF\x51", 4)) return VipsLoader::Jp2k;
  if (starts("8BPS", 4)) return VipsLoader::Psd;
  if (starts("\x1F\x8B", 2) || LooksLikeSvg(d, n)) return VipsLoader::Svg;
  return VipsLoader::None;
}

bool ReadVipsHeader(const unsigned char* data, size_t size, VipsHeader& out) {
  out = VipsHeader{};
  const VipsLoader loader = SniffVipsLoader(data, size);
  if (loader == VipsLoader::None || size == 0) return false;
  Start();
  double remaining = 1.0;
  Ref img(Load(loader, data, size, 1.0, loader == VipsLoader::Gif || loader == VipsLoader::Webp,
               VIPS_ACCESS_SEQUENTIAL, remaining));
  if (!img.p) return false;
  out.loader = loader;
  out.width = vips_image_get_width(img.p);
  out.height = vips_image_get_page_height(img.p);
  out.bands = vips_image_get_bands(img.p);
  out.sixteenBit = vips_image_get_format(img.p) == VIPS_FORMAT_USHORT;
  out.frames = std::max(1, vips_image_get_height(img.p) / std::max(1, out.height));
  int orientation = 1;
  if (vips_image_get_typeof(img.p, VIPS_META_ORIENTATION) && vips_image_get_int(img.p, VIPS_META_ORIENTATION, &orientation) == 0)
    out.orientation = (orientation >= 1 && orientation <= 8) ? orientation : 1;
  vips_error_clear();
  const bool palette = vips_image_get_typeof(img.p, "palette-bit-depth") != 0 || loader == VipsLoader::Gif;
  out.format = FormatOf(out.bands, out.sixteenBit, palette);
  if (vips_image_get_interpretation(img.p) == VIPS_INTERPRETATION_CMYK) out.format = PixelFormat::RGB32;
  out.meta.exif = Blob(img.p, VIPS_META_EXIF_NAME);
  // The TIFF reader gives no EXIF block: the camera's tags are read from the file's directories.
  if (out.meta.exif.empty() && loader == VipsLoader::Tiff) out.meta.exif = ExifOfTiff(data, size);
  out.meta.xmp = Blob(img.p, VIPS_META_XMP_NAME);
  out.meta.icc = Blob(img.p, VIPS_META_ICC_NAME);
  return out.width > 0 && out.height > 0;
}

struct VipsRegionSource {
  Ref image;
};

std::shared_ptr<VipsRegionSource> OpenRegionSource(const unsigned char* data, size_t size, VipsLoader loader) {
  if (loader == VipsLoader::None || loader == VipsLoader::Svg || size == 0) return nullptr;
  Start();
  auto source = std::make_shared<VipsRegionSource>();
  double remaining = 1.0;
  source->image.Reset(Load(loader, data, size, 1.0, false, VIPS_ACCESS_RANDOM, remaining));
  if (!source->image.p) return nullptr;
  return source;
}

QImage FetchRegion(VipsRegionSource& source, QRect rect, double scale) {
  if (!source.image.p || rect.isEmpty() || !(scale > 0.0)) return {};
  const QRect whole(0, 0, vips_image_get_width(source.image.p), vips_image_get_page_height(source.image.p));
  rect &= whole;
  if (rect.isEmpty()) return {};
  g_object_ref(source.image.p);
  Ref img(source.image.p);
  if (!img.Then([rect](VipsImage* in, VipsImage** out) {
        return vips_extract_area(in, out, rect.x(), rect.y(), rect.width(), rect.height(), nullptr);
      }))
    return {};
  if (scale < 0.999 &&
      !img.Then([scale](VipsImage* in, VipsImage** out) { return vips_resize(in, out, scale, nullptr); }))
    return {};
  const bool alpha = vips_image_hasalpha(img.p);
  bool profileApplied = false;
  if (!ToRgba(img, profileApplied)) return {};
  return ToQImage(img, alpha);
}

bool VipsDecodesWholeFrame(VipsLoader loader) {
  switch (loader) {
    case VipsLoader::Heif:
    case VipsLoader::Jxl:
    case VipsLoader::Jp2k:
    case VipsLoader::Psd:
    case VipsLoader::Gif: return true;
    default: return false;
  }
}

bool DecodeWithVips(const unsigned char* data, size_t size, VipsLoader loader, double scale, bool allFrames,
                    VipsPicture& out) {
  out = VipsPicture{};
  if (loader == VipsLoader::None || size == 0 || !(scale > 0.0)) return false;
  Start();
  double remaining = 1.0;
  Ref img(Load(loader, data, size, scale, allFrames, VIPS_ACCESS_SEQUENTIAL, remaining));
  if (!img.p) return false;
  const int pageHeight = vips_image_get_page_height(img.p);
  const int frames = std::max(1, vips_image_get_height(img.p) / std::max(1, pageHeight));
  if (frames > 1) {
    int* delays = nullptr;
    int count = 0;
    if (vips_image_get_typeof(img.p, "delay") && vips_image_get_array_int(img.p, "delay", &delays, &count) == 0)
      out.delays.assign(delays, delays + count);
    int loop = 0;
    if (vips_image_get_typeof(img.p, "loop") && vips_image_get_int(img.p, "loop", &loop) == 0) out.loop = loop;
    vips_error_clear();
  } else if (remaining < 0.999) {
    if (!img.Then([remaining](VipsImage* in, VipsImage** o) { return vips_resize(in, o, remaining, nullptr); }))
      return false;
  }
  const bool alpha = vips_image_hasalpha(img.p);
  if (!ToRgba(img, out.profileApplied)) return false;
  QImage whole = ToQImage(img, alpha);
  if (whole.isNull()) return false;
  if (frames == 1) {
    out.frames.push_back(std::move(whole));
    return true;
  }
  const int frameHeight = whole.height() / frames;
  for (int i = 0; i < frames; ++i) out.frames.push_back(whole.copy(0, i * frameHeight, whole.width(), frameHeight));
  return true;
}

QByteArray EncodeWithVips(const QImage& picture, const PhotoMetadata& meta, const std::string& format, int quality) {
  if (picture.isNull()) return {};
  Start();
  const bool wide = picture.depth() == 64 && format != "jpeg" && format != "webp";
  const bool alpha = picture.hasAlphaChannel() && format != "jpeg";
  const QImage src = picture.convertToFormat(wide ? (alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64)
                                                  : (alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888));
  if (src.isNull()) return {};
  Ref img(vips_image_new_from_memory(src.constBits(), size_t(src.sizeInBytes()), src.width(), src.height(), 4,
                                     wide ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR));
  if (!img.p) {
    vips_error_clear();
    return {};
  }
  if (!alpha && !img.Then([](VipsImage* in, VipsImage** out) { return vips_extract_band(in, out, 0, "n", 3, nullptr); }))
    return {};
  const VipsInterpretation interp = wide ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB;
  if (!img.Then([interp](VipsImage* in, VipsImage** out) { return vips_copy(in, out, "interpretation", interp, nullptr); }))
    return {};
  auto setBlob = [&](const char* name, const std::string& bytes) {
    if (!bytes.empty()) vips_image_set_blob_copy(img.p, name, bytes.data(), bytes.size());
  };
  setBlob(VIPS_META_EXIF_NAME, meta.exif);
  setBlob(VIPS_META_XMP_NAME, meta.xmp);
  setBlob(VIPS_META_ICC_NAME, meta.icc);
  vips_image_set_int(img.p, VIPS_META_ORIENTATION, 1);
  void* buf = nullptr;
  size_t len = 0;
  const int q = std::clamp(quality, 1, 100);
  int rc = -1;
  if (format == "jpeg") rc = vips_jpegsave_buffer(img.p, &buf, &len, "Q", q, nullptr);
  else if (format == "png") rc = vips_pngsave_buffer(img.p, &buf, &len, nullptr);
  else if (format == "tiff")
    rc = vips_tiffsave_buffer(img.p, &buf, &len, "compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE, nullptr);
  else if (format == "webp") rc = vips_webpsave_buffer(img.p, &buf, &len, "Q", q, nullptr);
  if (rc != 0 || !buf) {
    vips_error_clear();
    g_free(buf);
    return {};
  }
  QByteArray bytes(static_cast<const char*>(buf), qsizetype(len));
  g_free(buf);
  // The TIFF writer leaves the camera's EXIF out.
  if (format == "tiff" && !meta.exif.empty()) bytes = WithExifInTiff(bytes, meta.exif);
  return bytes;
}

}  // namespace Imaging
