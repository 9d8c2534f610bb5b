#include "platform/imaging/ColourProfile.h"

#include <QSysInfo>
#include <cstring>

#include <lcms2.h>

namespace Imaging {
namespace {

QImage DisplayFormat(const QImage& picture) {
  const QImage::Format target =
      picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  return picture.format() == target ? picture : picture.convertToFormat(target);
}

struct Profile {
  cmsHPROFILE p = nullptr;
  explicit Profile(cmsHPROFILE h) : p(h) {}
  ~Profile() {
    if (p) cmsCloseProfile(p);
  }
};

}  // namespace

bool IsSrgbProfile(const std::string& icc) {
  if (icc.empty()) return true;
  Profile profile(cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size())));
  if (!profile.p) return true;
  char name[256] = {};
  cmsGetProfileInfoASCII(profile.p, cmsInfoDescription, "en", "US", name, sizeof name);
  return std::strstr(name, "sRGB") != nullptr;
}

QImage ToDisplayColours(const QImage& picture, const std::string& icc) {
  if (picture.isNull() || IsSrgbProfile(icc)) return DisplayFormat(picture);
  Profile source(cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size())));
  if (!source.p || cmsGetColorSpace(source.p) != cmsSigRgbData) return DisplayFormat(picture);
  Profile srgb(cmsCreate_sRGBProfile());
  // 16-bit pictures are read at their full depth; the result is 8-bit either way.
  const bool wide = picture.depth() == 64;
  const bool little = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
  QImage in = wide ? picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_RGBA64 : QImage::Format_RGBX64)
                   : picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  const cmsUInt32Number argb32 = little ? TYPE_BGRA_8 : TYPE_ARGB_8;
  const cmsUInt32Number inType = wide ? TYPE_RGBA_16 : argb32;
  cmsHTRANSFORM transform =
      cmsCreateTransform(source.p, inType, srgb.p, argb32, INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA);
  if (!transform) return DisplayFormat(picture);
  QImage out(in.size(), picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (out.isNull()) {
    cmsDeleteTransform(transform);
    return DisplayFormat(picture);
  }
  cmsDoTransformLineStride(transform, in.constBits(), out.bits(), cmsUInt32Number(in.width()),
                           cmsUInt32Number(in.height()), cmsUInt32Number(in.bytesPerLine()),
                           cmsUInt32Number(out.bytesPerLine()), 0, 0);
  cmsDeleteTransform(transform);
  return DisplayFormat(out);
}

}  // namespace Imaging
