// `quorvin --convert` on photos as cameras write them: the EXIF orientation applied and reset,
// EXIF, XMP and the colour profile carried into every format that holds them, 16 bits kept
// where the format has them, TIFF and WebP written.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>

#include "ConvertHelpers.h"
#include "image/IconFile.h"
#include "platform/imaging/Image.h"
#include "support/TestSupport.h"

using namespace convert_test;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

bool Tool(const QString& program, const QStringList& args, const std::string& cwd = {}) {
  QProcess p;
  if (!cwd.empty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(var);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(Q(cwd));
  }
  p.start(program, args);
  const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (!ok)
    ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString() << ": "
                  << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
  return ok;
}

std::string Segment(char marker, const std::string& body) {
  const size_t len = body.size() + 2;
  return std::string("\xFF") + marker + char(len >> 8) + char(len & 0xFF) + body;
}

// EXIF with the camera's make and the orientation, and an XMP packet, put in front of the JPEG.
std::string WithPhotoData(const std::string& jpeg, int orientation) {
  auto le16 = [](uint32_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
  auto le32 = [&](uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); };
  const std::string make = std::string("QuorvinCam\0", 11);
  const uint32_t makeAt = 8 + 2 + 2 * 12 + 4;
  const std::string tiff = std::string("II*\0", 4) + le32(8) + le16(2) +                               //
                           le16(0x010F) + le16(2) + le32(uint32_t(make.size())) + le32(makeAt) +      // Make
                           le16(0x0112) + le16(3) + le32(1) + le16(uint32_t(orientation)) + le16(0) +  // Orientation
                           le32(0) + make;
  const std::string xmp = std::string("http://ns.adobe.com/xap/1.0/\0", 29) +
                          "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/"
                          "22-rdf-syntax-ns#'><rdf:Description xmlns:dc='http://purl.org/dc/elements/1.1/' "
                          "dc:source='quorvin-xmp-mark'/></rdf:RDF></x:xmpmeta>";
  return jpeg.substr(0, 2) + Segment('\xE1', std::string("Exif\0\0", 6) + tiff) + Segment('\xE1', xmp) +
         jpeg.substr(2);
}

// The orientation tag of an EXIF block ("Exif\0\0" and TIFF data); 0 when there is none.
int OrientationOf(const std::string& exif) {
  const size_t t = exif.rfind("Exif\0\0", 0) == 0 ? 6 : 0;
  if (exif.size() < t + 8) return 0;
  const bool le = exif[t] == 'I';
  auto u16 = [&](size_t o) -> uint32_t {
    if (t + o + 2 > exif.size()) return 0;
    const auto a = uint8_t(exif[t + o]), b = uint8_t(exif[t + o + 1]);
    return le ? a | b << 8 : a << 8 | b;
  };
  auto u32 = [&](size_t o) { return le ? u16(o) | u16(o + 2) << 16 : u16(o) << 16 | u16(o + 2); };
  const size_t ifd = u32(4);
  for (uint32_t i = 0, n = u16(ifd); i < n; ++i)
    if (u16(ifd + 2 + 12 * i) == 0x0112) return int(u16(ifd + 2 + 12 * i + 8));
  return 0;
}

}  // namespace

TEST(ConvertPhotos, OrientationMetadataAndDepthReachEveryFormat) {
  test::TempDir dir;
  dir.MakeDir("src");
  // A 40 x 20 picture stored sideways (orientation 6: turn right to show), with a wide-gamut
  // profile, EXIF and XMP.
  ASSERT_TRUE(test::Quarters(40, 20).save(Q(dir.File("q.png"))));
  ASSERT_TRUE(Tool("vips", {"icc_transform", Q(dir.File("q.png")), Q(dir.File("p3.jpg")) + "[Q=95]", "p3",
                            "--input-profile", "srgb"}));
  dir.Write("src/photo.jpg", WithPhotoData(test::ReadFile(dir.File("p3.jpg")), 6));
  const Imaging::CImage photo = Imaging::CImage::FromFile(dir.File("src/photo.jpg"));
  ASSERT_FALSE(photo.Metadata().icc.empty());
  ASSERT_NE(photo.Metadata().exif.find("QuorvinCam"), std::string::npos);
  // 16 bits per channel.
  ASSERT_TRUE(Tool("vips", {"black", Q(dir.File("black.v")), "8", "6", "--bands", "3"}));
  ASSERT_TRUE(Tool("vips", {"linear", Q(dir.File("black.v")), Q(dir.File("deep.v")), "1 1 1", "1000 30000 65000"}));
  ASSERT_TRUE(Tool("vips", {"cast", Q(dir.File("deep.v")), Q(dir.File("u.v")), "ushort"}));
  ASSERT_TRUE(Tool("vips", {"copy", Q(dir.File("u.v")), Q(dir.File("src/deep.png")), "--interpretation", "rgb16"}));

  const struct {
    const char* format;
    const char* deepInfo;  // the 16-bit picture, written
    bool metadata;         // EXIF, XMP and profile go with the file
  } rows[] = {
      {"jpg", "4x3x24b", true}, {"png", "4x3x48b", true}, {"tif", "4x3x48b", true},
      {"webp", "4x3x24b", true}, {"bmp", "4x3x24b", false},
  };
  for (const auto& r : rows) {
    const std::string out = dir.File(std::string("out-") + r.format);
    ASSERT_TRUE(Tool(QUORVIN_BINARY, {"--convert", "src", "--to", Q(out), "--format", r.format, "--scale", "50"},
                     dir.Path()))
        << r.format;
    const std::string file = out + "/photo." + r.format;
    const Imaging::CImage img = Imaging::CImage::FromFile(file);
    // Upright, at half the shown size.
    EXPECT_EQ(img.Width(), 10) << r.format;
    EXPECT_EQ(img.Height(), 20) << r.format;
    EXPECT_EQ(Corners(img.Picture()), "grbg") << r.format;
    EXPECT_EQ(GetImageInfoText(Imaging::CImage::FromFile(out + "/deep." + r.format)), r.deepInfo) << r.format;
    if (!r.metadata) continue;
    const Imaging::PhotoMetadata& m = img.Metadata();
    // A TIFF holds the camera's tags in its own first directory.
    const std::string exif = std::string(r.format) == "tif" ? test::ReadFile(file) : m.exif;
    EXPECT_NE(exif.find("QuorvinCam"), std::string::npos) << r.format;
    EXPECT_EQ(OrientationOf(exif), 1) << r.format;
    EXPECT_NE(m.xmp.find("quorvin-xmp-mark"), std::string::npos) << r.format;
    EXPECT_EQ(m.icc, photo.Metadata().icc) << r.format;
  }
  // And from a TIFF on: its camera tags come along into a JPEG.
  ASSERT_TRUE(Tool(QUORVIN_BINARY, {"--convert", "out-tif", "--to", "again", "--format", "jpg"}, dir.Path()));
  const Imaging::CImage again = Imaging::CImage::FromFile(dir.File("again/photo.jpg"));
  EXPECT_NE(again.Metadata().exif.find("QuorvinCam"), std::string::npos);
  EXPECT_EQ(OrientationOf(again.Metadata().exif), 1);
  EXPECT_EQ(Corners(again.Picture()), "grbg");
}
