#include "platform/imaging/PhotoInfo.h"

#include <cmath>
#include <cstdio>
#include <mutex>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <lcms2.h>

#include "platform/imaging/Image.h"
#include "platform/imaging/VipsCodec.h"
#include "resources/Strings.h"

namespace Imaging {
namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

struct Metadata {
  Exiv2::ExifData exif;
  Exiv2::XmpData xmp;
};

void Start() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::enableBMFF(true);
    Exiv2::XmpParser::initialize();
  });
}

// exiv2 reads the file's own structure; failing that (a format it does not know), the blocks
// libvips found are parsed.
Metadata ReadMetadata(const std::string& bytes, const PhotoMetadata& blocks) {
  Metadata m;
  try {
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.data()), long(bytes.size()));
    if (image.get()) {
      image->readMetadata();
      m.exif = image->exifData();
      m.xmp = image->xmpData();
    }
  } catch (const std::exception&) {
  }
  try {
    if (m.exif.empty() && blocks.exif.size() > 6) {
      const auto* tiff = reinterpret_cast<const Exiv2::byte*>(blocks.exif.data());
      const size_t skip = blocks.exif.compare(0, 6, std::string("Exif\0\0", 6)) == 0 ? 6 : 0;
      Exiv2::ExifParser::decode(m.exif, tiff + skip, uint32_t(blocks.exif.size() - skip));
    }
    if (m.xmp.empty() && !blocks.xmp.empty()) Exiv2::XmpParser::decode(m.xmp, blocks.xmp);
  } catch (const std::exception&) {
  }
  return m;
}

std::string Exif(const Metadata& m, const char* key) {
  try {
    const auto it = m.exif.findKey(Exiv2::ExifKey(key));
    if (it != m.exif.end() && it->count() > 0) return it->print(&m.exif);
  } catch (const std::exception&) {
  }
  return {};
}

std::string Xmp(const Metadata& m, const char* key) {
  try {
    const auto it = m.xmp.findKey(Exiv2::XmpKey(key));
    if (it != m.xmp.end()) return it->toString();
  } catch (const std::exception&) {
  }
  return {};
}

// Degrees, minutes and seconds as a signed decimal number of degrees.
bool Degrees(const Metadata& m, const char* key, const char* refKey, char negative, double& out) {
  try {
    const auto it = m.exif.findKey(Exiv2::ExifKey(key));
    if (it == m.exif.end() || it->count() < 3) return false;
    double value = 0, unit = 1;
    for (long i = 0; i < 3; ++i, unit *= 60) {
      const Exiv2::Rational r = it->toRational(i);
      if (r.second == 0) return false;
      value += double(r.first) / double(r.second) / unit;
    }
    const std::string ref = Exif(m, refKey);
    out = (!ref.empty() && ref[0] == negative) ? -value : value;
    return std::isfinite(out);
  } catch (const std::exception&) {
    return false;
  }
}

std::string ProfileName(const std::string& icc) {
  if (icc.empty()) return "sRGB";
  cmsHPROFILE profile = cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
  if (!profile) return "?";
  char name[256] = {};
  cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", name, sizeof name);
  cmsCloseProfile(profile);
  return name;
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

#pragma GCC diagnostic pop

}  // namespace

std::vector<std::pair<std::string, std::string>> PhotoProperties(const std::string& path, bool bJapanese) {
  std::vector<std::pair<std::string, std::string>> rows;
  std::string bytes;
  if (!ReadFileBytes(path, bytes) || bytes.empty()) return rows;
  const CImage picture = CImage::FromFile(path);
  if (picture.IsEmpty()) return rows;
  Start();
  VipsHeader header;
  ReadVipsHeader(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), header);
  const Metadata m = ReadMetadata(bytes, header.meta);
  auto add = [&](int label, const std::string& value) {
    if (!Trim(value).empty()) rows.emplace_back(LoadResString(label, bJapanese), Trim(value));
  };
  std::string make = Exif(m, "Exif.Image.Make"), model = Exif(m, "Exif.Image.Model");
  if (make.empty()) make = Xmp(m, "Xmp.tiff.Make");
  if (model.empty()) model = Xmp(m, "Xmp.tiff.Model");
  // Most models repeat the maker's name.
  add(IDS_PHOTO_CAMERA, model.rfind(Trim(make), 0) == 0 || make.empty() ? model : Trim(make) + " " + model);
  std::string lens = Exif(m, "Exif.Photo.LensModel");
  if (lens.empty()) lens = Xmp(m, "Xmp.aux.Lens");
  add(IDS_PHOTO_LENS, lens);
  const std::string time = Exif(m, "Exif.Photo.ExposureTime"), fnumber = Exif(m, "Exif.Photo.FNumber");
  add(IDS_PHOTO_EXPOSURE, time.empty() || fnumber.empty() ? time + fnumber : time + ", " + fnumber);
  add(IDS_PHOTO_ISO, Exif(m, "Exif.Photo.ISOSpeedRatings"));
  add(IDS_PHOTO_FOCAL_LENGTH, Exif(m, "Exif.Photo.FocalLength"));
  std::string taken = Exif(m, "Exif.Photo.DateTimeOriginal");
  if (taken.empty()) taken = Xmp(m, "Xmp.exif.DateTimeOriginal");
  if (taken.empty()) taken = Xmp(m, "Xmp.photoshop.DateCreated");
  add(IDS_PHOTO_DATE_TAKEN, taken);
  double lat = 0, lon = 0;
  if (Degrees(m, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", 'S', lat) &&
      Degrees(m, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", 'W', lon)) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f, %.6f", lat, lon);
    add(IDS_PHOTO_GPS, text);
  }
  if (rows.empty()) return rows;  // a picture that says nothing about how it was taken
  add(IDS_PHOTO_DIMENSIONS, std::to_string(picture.Width()) + " x " + std::to_string(picture.Height()));
  add(IDS_PHOTO_COLOUR_PROFILE, ProfileName(header.meta.icc));
  return rows;
}

}  // namespace Imaging
