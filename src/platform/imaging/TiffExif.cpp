#include "platform/imaging/TiffExif.h"

#include <mutex>
#include <set>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace Imaging {
namespace {

// The first directory's tags that describe a file's own pixels and layout: the TIFF keeps its own.
bool DescribesThePixels(uint16_t tag) {
  static const std::set<uint16_t> tags = {
      0x00FE, 0x0100, 0x0101, 0x0102, 0x0103, 0x0106, 0x0111, 0x0112, 0x0115, 0x0116, 0x0117, 0x011A,
      0x011B, 0x011C, 0x0128, 0x013D, 0x0140, 0x0142, 0x0143, 0x0144, 0x0145, 0x0152, 0x0153, 0x0201,
      0x0202, 0x0211, 0x0212, 0x0213, 0x0214, 0x02BC, 0x8773, 0x83BB, 0x8649,
  };
  return tags.count(tag) != 0;
}

void InitExiv2() {
  static std::once_flag once;
  std::call_once(once, [] { Exiv2::XmpParser::initialize(); });
}

}  // namespace

// The camera's tags among a file's first-directory, EXIF and GPS tags.
static bool IsCameraTag(const Exiv2::Exifdatum& d) {
  const std::string group = d.groupName();
  if (group == "Image") return !DescribesThePixels(d.tag());
  return group == "Photo" || group == "GPSInfo" || group == "Iop";
}

QByteArray WithExifInTiff(const QByteArray& tiff, const std::string& exif) {
  const size_t skip = exif.rfind(std::string("Exif\0\0", 6), 0) == 0 ? 6 : 0;
  if (tiff.isEmpty() || exif.size() <= skip + 8) return tiff;
  InitExiv2();
  try {
    Exiv2::ExifData camera;
    Exiv2::ExifParser::decode(camera, reinterpret_cast<const Exiv2::byte*>(exif.data() + skip),
                              uint32_t(exif.size() - skip));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Exiv2::Image::AutoPtr image =
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(tiff.constData()), long(tiff.size()));
#pragma GCC diagnostic pop
    if (!image.get()) return tiff;
    image->readMetadata();
    Exiv2::ExifData& own = image->exifData();
    for (const Exiv2::Exifdatum& d : camera)
      if (IsCameraTag(d)) own[d.key()] = d.value();
    own["Exif.Image.Orientation"] = uint16_t(1);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    if (io.open() != 0) return tiff;
    QByteArray out(qsizetype(io.size()), Qt::Uninitialized);
    io.seek(0, Exiv2::BasicIo::beg);
    const long got = io.read(reinterpret_cast<Exiv2::byte*>(out.data()), long(out.size()));
    io.close();
    return got == long(out.size()) && got > 0 ? out : tiff;
  } catch (const std::exception&) {
    return tiff;
  }
}

std::string ExifOfTiff(const unsigned char* data, size_t size) {
  if (!data || size < 8) return {};
  InitExiv2();
  try {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(data, long(size));
#pragma GCC diagnostic pop
    if (!image.get()) return {};
    image->readMetadata();
    Exiv2::ExifData camera;
    for (const Exiv2::Exifdatum& d : image->exifData())
      if (IsCameraTag(d)) camera.add(d);
    if (camera.empty()) return {};
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, camera);
    if (blob.empty()) return {};
    return std::string("Exif\0\0", 6) + std::string(blob.begin(), blob.end());
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace Imaging
