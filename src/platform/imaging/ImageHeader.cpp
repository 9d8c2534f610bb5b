#include "platform/imaging/ImageHeader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Imaging {
namespace {

long long Area(const ImageHeader& h) { return SaturatingProduct(h.width, h.height); }

// Bounds-checked little- and big-endian reads; a read past the end gives 0.
struct Bytes {
  const unsigned char* p;
  size_t n;
  bool Has(size_t off, size_t len) const { return off <= n && len <= n - off; }
  uint32_t U8(size_t off) const { return Has(off, 1) ? p[off] : 0; }
  uint32_t LE16(size_t off) const { return Has(off, 2) ? uint32_t(p[off]) | uint32_t(p[off + 1]) << 8 : 0; }
  uint32_t BE16(size_t off) const { return Has(off, 2) ? uint32_t(p[off]) << 8 | uint32_t(p[off + 1]) : 0; }
  uint32_t LE32(size_t off) const { return Has(off, 4) ? LE16(off) | LE16(off + 2) << 16 : 0; }
  uint32_t BE32(size_t off) const { return Has(off, 4) ? BE16(off) << 16 | BE16(off + 2) : 0; }
  bool Starts(const char* magic, size_t len) const { return Has(0, len) && std::memcmp(p, magic, len) == 0; }
};

ImageHeader ParsePng(const Bytes& b) {
  ImageHeader h{FileFormat::Png};
  if (!b.Has(8, 25) || std::memcmp(b.p + 12, "IHDR", 4) != 0) return h;
  h.width = b.BE32(16);
  h.height = b.BE32(20);
  const uint32_t depth = b.U8(24), colour = b.U8(25);
  // Deflate packs at most about 1032 bytes into one; a pixel is at least one bit.
  h.minimumBytes = Area(h) / 8800;
  // A transparency chunk before the image data turns grey and RGB pictures into ARGB.
  bool transparency = false;
  for (size_t off = 8; b.Has(off, 8);) {
    const uint32_t len = b.BE32(off);
    if (std::memcmp(b.p + off + 4, "tRNS", 4) == 0) transparency = true;
    if (std::memcmp(b.p + off + 4, "IDAT", 4) == 0 || len > b.n) break;
    off += 12 + size_t(len);
  }
  switch (colour) {
    case 0:  // grey
      if (transparency && depth <= 8) h.format = PixelFormat::ARGB32;
      else if (depth == 1) h.format = PixelFormat::Indexed1;
      else if (depth == 2 || depth == 4) h.format = PixelFormat::Indexed4;
      else if (depth == 8) h.format = PixelFormat::Indexed8;
      else if (depth == 16) h.format = transparency ? PixelFormat::ARGB64 : PixelFormat::Grey16;
      break;
    case 2:  // RGB
      if (depth == 8) h.format = transparency ? PixelFormat::ARGB32 : PixelFormat::RGB24;
      else if (depth == 16) h.format = transparency ? PixelFormat::ARGB64 : PixelFormat::RGB48;
      break;
    case 3:  // palette; there is no 2-bit format, so 2 bits widen to 4
      if (depth == 1) h.format = PixelFormat::Indexed1;
      else if (depth == 2 || depth == 4) h.format = PixelFormat::Indexed4;
      else if (depth == 8) h.format = PixelFormat::Indexed8;
      break;
    case 4:  // grey and alpha
    case 6:  // RGBA
      if (depth == 8) h.format = PixelFormat::ARGB32;
      else if (depth == 16) h.format = PixelFormat::ARGB64;
      break;
  }
  return h;
}

ImageHeader ParseJpeg(const Bytes& b) {
  ImageHeader h{FileFormat::Jpeg};
  size_t off = 2;
  while (b.Has(off, 4)) {
    if (b.U8(off) != 0xFF) return h;
    const uint32_t marker = b.U8(off + 1);
    if (marker == 0xFF) {  // fill byte
      ++off;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      off += 2;
      continue;
    }
    const uint32_t len = b.BE16(off + 2);
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      h.height = b.BE16(off + 5);
      h.width = b.BE16(off + 7);
      const uint32_t components = b.U8(off + 9);
      // Every 8 × 8 block of the first component costs at least one bit of entropy-coded data.
      h.minimumBytes = Area(h) / 512;
      // A progressive file keeps every component's coefficients at full size while it is read.
      const bool progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
      if (progressive && components > 0 && components <= 4) {
        uint32_t hmax = 1, vmax = 1;
        for (uint32_t c = 0; c < components; ++c) {
          hmax = std::max(hmax, b.U8(off + 11 + 3 * c) >> 4);
          vmax = std::max(vmax, b.U8(off + 11 + 3 * c) & 15);
        }
        for (uint32_t c = 0; c < components; ++c) {
          const long long hs = std::max(1u, b.U8(off + 11 + 3 * c) >> 4), vs = std::max(1u, b.U8(off + 11 + 3 * c) & 15);
          const long long cw = (h.width * hs + hmax - 1) / hmax, ch = (h.height * vs + vmax - 1) / vmax;
          h.decoderBytes += ((cw + 7) / 8) * ((ch + 7) / 8) * 128;
        }
      }
      if (components == 1) h.format = PixelFormat::Indexed8;
      else if (components == 3) h.format = PixelFormat::RGB24;
      else if (components == 4) h.format = PixelFormat::RGB32;
      return h;
    }
    if (len < 2 || marker == 0xDA || marker == 0xD9) return h;
    off += 2 + len;
  }
  return h;
}

ImageHeader ParseBmp(const Bytes& b) {
  ImageHeader h{FileFormat::Bmp};
  const uint32_t headerSize = b.LE32(14);
  uint32_t bits = 0, compression = 0;
  if (headerSize == 12) {
    h.width = b.LE16(18);
    h.height = b.LE16(20);
    bits = b.LE16(24);
  } else if (headerSize >= 40) {
    h.width = std::llabs(int32_t(b.LE32(18)));
    h.height = std::llabs(int32_t(b.LE32(22)));
    bits = b.LE16(28);
    compression = b.LE32(30);
  } else {
    return h;
  }
  // Uncompressed rows are stored whole; run-length rows at 255 pixels per two bytes.
  h.minimumBytes = (compression == 1 || compression == 2) ? Area(h) / 128
                                                          : SaturatingProduct(Area(h), std::max(1u, bits)) / 8;
  // Colour masks follow a 40-byte header with bit fields, or sit inside the larger headers.
  const uint32_t green = b.LE32(54 + 4), alpha = headerSize >= 56 ? b.LE32(54 + 12) : 0;
  switch (bits) {
    case 1: h.format = PixelFormat::Indexed1; break;
    case 4: h.format = PixelFormat::Indexed4; break;
    case 8: h.format = PixelFormat::Indexed8; break;
    case 16:
      h.format = (compression == 3 && green == 0x07E0) ? PixelFormat::RGB565 : PixelFormat::RGB555;
      break;
    case 24: h.format = PixelFormat::RGB24; break;
    case 32: h.format = (compression == 3 && alpha != 0) ? PixelFormat::ARGB32 : PixelFormat::RGB32; break;
  }
  return h;
}

ImageHeader ParseTiff(const Bytes& b) {
  ImageHeader h{FileFormat::Tiff};
  const bool little = b.p[0] == 'I';
  auto u16 = [&](size_t off) { return little ? b.LE16(off) : b.BE16(off); };
  auto u32 = [&](size_t off) { return little ? b.LE32(off) : b.BE32(off); };
  const size_t ifd = u32(4);
  const uint32_t count = u16(ifd);
  uint32_t bits = 1, samples = 1, photometric = 1, extra = 0;
  for (uint32_t i = 0; i < count && b.Has(ifd + 2 + 12 * size_t(i), 12); ++i) {
    const size_t e = ifd + 2 + 12 * size_t(i);
    const uint32_t tag = u16(e), type = u16(e + 2), n = u32(e + 4);
    // A SHORT value sits in the entry itself; several shorts sit at the offset it names.
    auto value = [&]() -> uint32_t {
      if (type == 3) return (n <= 2) ? u16(e + 8) : u16(u32(e + 8));
      return u32(e + 8);
    };
    switch (tag) {
      case 256: h.width = value(); break;
      case 257: h.height = value(); break;
      case 258: bits = value(); break;
      case 262: photometric = value(); break;
      case 277: samples = value(); break;
      case 338: extra = n; break;
    }
  }
  if (photometric == 3) {
    if (bits == 1) h.format = PixelFormat::Indexed1;
    else if (bits <= 4) h.format = PixelFormat::Indexed4;
    else if (bits == 8) h.format = PixelFormat::Indexed8;
  } else if (samples == 1) {
    if (bits == 1) h.format = PixelFormat::Indexed1;
    else if (bits == 4) h.format = PixelFormat::Indexed4;
    else if (bits == 8) h.format = PixelFormat::Indexed8;
    else if (bits == 16) h.format = PixelFormat::Grey16;
  } else if (samples == 2 && bits == 8) {
    h.format = PixelFormat::ARGB32;
  } else if (samples == 3) {
    if (bits == 8) h.format = PixelFormat::RGB24;
    else if (bits == 16) h.format = PixelFormat::RGB48;
  } else if (samples == 4) {
    if (bits == 8) h.format = extra ? PixelFormat::ARGB32 : PixelFormat::RGB32;
    else if (bits == 16) h.format = PixelFormat::ARGB64;
  }
  return h;
}

// TGA has no signature: accepted only when every header field is one TGA allows.
ImageHeader ParseTga(const Bytes& b) {
  ImageHeader h;
  if (!b.Has(0, 18)) return h;
  const uint32_t mapType = b.U8(1), type = b.U8(2), depth = b.U8(16), descriptor = b.U8(17);
  const bool typeOk = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
  if (mapType > 1 || !typeOk) return h;
  if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return h;
  if ((type == 1 || type == 9) && mapType != 1) return h;
  h.kind = FileFormat::Tga;
  h.width = b.LE16(12);
  h.height = b.LE16(14);
  // Raw pixels are stored whole; a run-length packet covers at most 128 of them.
  const long long pixelBytes = (depth + 7) / 8;
  h.minimumBytes = type < 9 ? SaturatingProduct(Area(h), pixelBytes) : Area(h) / 128 * (1 + pixelBytes);
  const uint32_t alphaBits = descriptor & 0x0F;
  if (type == 1 || type == 9 || type == 3 || type == 11) h.format = PixelFormat::Indexed8;
  else if (depth == 15 || depth == 16) h.format = alphaBits ? PixelFormat::ARGB1555 : PixelFormat::RGB555;
  else if (depth == 24) h.format = PixelFormat::RGB24;
  else h.format = alphaBits ? PixelFormat::ARGB32 : PixelFormat::RGB32;
  return h;
}

}  // namespace

ImageHeader ParseImageHeader(const unsigned char* data, size_t size) {
  const Bytes b{data, size};
  if (b.Starts("\x89PNG\r\n\x1a\n", 8)) return ParsePng(b);
  if (b.Starts("\xFF\xD8\xFF", 3)) return ParseJpeg(b);
  if (b.Starts("GIF87a", 6) || b.Starts("GIF89a", 6)) {
    ImageHeader h{FileFormat::Gif, b.LE16(6), b.LE16(8), PixelFormat::Indexed8};
    h.minimumBytes = Area(h) / 4096;  // an LZW code stands for at most 4096 pixels
    return h;
  }
  if (b.Starts("BM", 2)) return ParseBmp(b);
  if (b.Starts("II*\0", 4) || b.Starts("MM\0*", 4)) return ParseTiff(b);
  // An icon or cursor has at least one image; a TGA without a colour map starts the same way with 0.
  if ((b.Starts("\0\0\1\0", 4) || b.Starts("\0\0\2\0", 4)) && b.LE16(4) > 0) {
    ImageHeader h{FileFormat::Ico};
    h.format = PixelFormat::ARGB32;
    return h;
  }
  return ParseTga(b);
}

ImageHeader ReadImageHeader(const std::string& path) {
  // Enough for the markers and metadata blocks that come before a JPEG's frame header.
  constexpr size_t HEAD_BYTES = 256 * 1024;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  struct stat st {};
  std::vector<unsigned char> head;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    head.resize(HEAD_BYTES);
    const ssize_t n = ::read(fd, head.data(), head.size());
    head.resize(n > 0 ? size_t(n) : 0);
  }
  ::close(fd);
  return ParseImageHeader(head.data(), head.size());
}

PixelFormat PixelFormatOfHeader(const void* data, size_t size) {
  return ParseImageHeader(static_cast<const unsigned char*>(data), size).format;
}

}  // namespace Imaging
