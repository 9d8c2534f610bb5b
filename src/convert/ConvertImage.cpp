#include "convert/ConvertImage.h"

#include <algorithm>
#include <cmath>

#include "app/FileTypes.h"
#include "app/PathServices.h"
#include "resources/Strings.h"

std::string GetMimeTypeForExtension(const std::string& ext) {
  std::string tail = ext;
  if (ext == "jpg") tail = "jpeg";
  else if (ext == "exi") tail = "exif";
  else if (ext == "tif") tail = "tiff";
  else if (ext == "ico" || ext == "icon") tail = "x-icon";
  else if (ext == "emf") tail = "x-emf";
  else if (ext == "wmf") tail = "x-wmf";
  return "image/" + tail;
}

bool FindEncoder(const std::string& mimeType) { return Imaging::HasEncoder(mimeType); }

int NormalizeTurns(int nTurns) { return ((nTurns % 4) + 4) % 4; }

ScaleDecision DecideScale(int width, int height, bool bBySize, float fScale, int nWidth, int nHeight,
                          bool bKeepRatio) {
  ScaleDecision d{false, width, height};
  if (bBySize && bKeepRatio && width > 0 && height > 0) {
    // The side that meets the box first decides; the other follows, rounded, at least 1.
    const bool byWidth = double(nWidth) * height <= double(nHeight) * width;
    const int w = byWidth ? nWidth : std::max(1, int(std::lround(double(width) * nHeight / height)));
    const int h = byWidth ? std::max(1, int(std::lround(double(height) * nWidth / width))) : nHeight;
    if (w == width && h == height) return d;
    return {true, w, h};
  }
  if (bBySize) {
    if (width == nWidth && height == nHeight) return d;
    return {true, nWidth, nHeight};
  }
  if (fScale == 1.0f) return d;
  // Single precision throughout, as the scale factor itself is.
  const float w = float(width) * fScale;
  const float h = float(height) * fScale;
  return {true, int(w), int(h)};
}

void ApplyTransforms(Imaging::CImage& image, bool bMirrorH, bool bMirrorV, int nTurns) {
  if (bMirrorH) {
    // A quarter turn back and a left-right flip, then another quarter turn back: a mirror.
    image.RotateFlip(Imaging::Rotate270FlipX);
    image.RotateFlip(Imaging::Rotate270FlipNone);
  }
  if (bMirrorV) image.RotateFlip(Imaging::Rotate180FlipX);
  for (int i = 0; i < nTurns; ++i) image.RotateFlip(Imaging::Rotate90FlipNone);
}

static ConvertStatus FromSave(Imaging::SaveStatus s) {
  switch (s) {
    case Imaging::SaveStatus::Ok: return ConvertStatus::Ok;
    case Imaging::SaveStatus::NoImage: return ConvertStatus::NoImage;
    case Imaging::SaveStatus::NoEncoder: return ConvertStatus::NoEncoder;
    case Imaging::SaveStatus::EncodeFailed: return ConvertStatus::EncodeFailed;
    case Imaging::SaveStatus::WriteFailed: return ConvertStatus::WriteFailed;
  }
  return ConvertStatus::WriteFailed;
}

namespace {

ConvertStatus Convert(const std::string& outputPath, const ScaleDecision& size, bool bMirrorH, bool bMirrorV,
                      int nTurns, Imaging::CImage& image, const std::string& mime, int nQuality) {
  if (!size.bScale) {
    ApplyTransforms(image, bMirrorH, bMirrorV, nTurns);
    return FromSave(image.Save(outputPath, mime, nQuality));
  }
  // A resampled copy keeping the picture's depth, transparency and metadata; the source stays.
  Imaging::CImage scaled = image.Scaled(size.nWidth, size.nHeight);
  if (scaled.IsEmpty()) return ConvertStatus::NoImage;
  ApplyTransforms(scaled, bMirrorH, bMirrorV, nTurns);
  return FromSave(scaled.Save(outputPath, mime, nQuality));
}

// The encoder of the output name's extension, or why there is none.
ConvertStatus EncoderFor(const std::string& outputPath, const Imaging::CImage& image, std::string& mime) {
  // The extension of the name itself: a dot in a folder name is no extension.
  const std::string ext = GetFileExtension(GetFileNameOfPath(outputPath));
  if (ext.empty()) return ConvertStatus::NoExtension;
  mime = GetMimeTypeForExtension(ext);
  if (!FindEncoder(mime)) return ConvertStatus::NoEncoder;
  if (image.IsEmpty()) return ConvertStatus::NoImage;
  return ConvertStatus::Ok;
}

}  // namespace

ConvertStatus ConvertImage(const std::string& outputPath, bool bBySize, float fScale, int nWidth, int nHeight,
                           bool bMirrorH, bool bMirrorV, int nTurns, Imaging::CImage& image, int nQuality) {
  std::string mime;
  if (const ConvertStatus s = EncoderFor(outputPath, image, mime); s != ConvertStatus::Ok) return s;
  return Convert(outputPath, DecideScale(image.Width(), image.Height(), bBySize, fScale, nWidth, nHeight), bMirrorH,
                 bMirrorV, nTurns, image, mime, nQuality);
}

ConvertStatus ConvertImage(const std::string& outputPath, const ConvertOptions& o, Imaging::CImage& image,
                           int nQuality, const std::string& writeTo) {
  std::string mime;
  if (const ConvertStatus s = EncoderFor(outputPath, image, mime); s != ConvertStatus::Ok) return s;
  const ScaleDecision size =
      DecideScale(image.Width(), image.Height(), o.bBySize, o.fScale, o.nWidth, o.nHeight, o.bKeepRatio);
  return Convert(writeTo.empty() ? outputPath : writeTo, size, o.bMirrorH, o.bMirrorV, o.nTurns, image, mime,
                 nQuality);
}

std::string DescribeSaveLosses(const Imaging::CImage& image, const std::string& ext, bool bJapanese) {
  const bool deep = ext == "png" || ext == "tif" || ext == "tiff";
  const bool transparent = deep || ext == "webp" || ext == "gif";
  std::string lines;
  if (image.IsSixteenBit() && !deep) lines += LoadResString(IDS_LOSS_SIXTEEN_BIT, bJapanese) + "\n";
  if (!transparent && image.HasAlpha()) lines += LoadResString(IDS_LOSS_TRANSPARENCY, bJapanese) + "\n";
  if (image.FrameCount() > 1) lines += LoadResString(IDS_LOSS_ANIMATION, bJapanese) + "\n";
  return lines;
}

std::string NoExtensionMessage(bool bJapanese) {
  return LoadResString(IDS_NO_EXTENSION, bJapanese);
}

std::string DescribeConvertStatus(ConvertStatus status, bool bJapanese) {
  switch (status) {
    case ConvertStatus::Ok: return {};
    case ConvertStatus::NoExtension: return NoExtensionMessage(bJapanese);
    case ConvertStatus::NoEncoder: return LoadResString(IDS_CONVERT_NO_ENCODER, bJapanese);
    case ConvertStatus::NoImage: return LoadResString(IDS_PICTURE_UNREADABLE, bJapanese);
    case ConvertStatus::EncodeFailed: return LoadResString(IDS_CONVERT_ENCODE_FAILED, bJapanese);
    case ConvertStatus::WriteFailed:
      return LoadResString(IDS_CONVERT_WRITE_FAILED, bJapanese);
  }
  return {};
}
