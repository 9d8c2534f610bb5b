// Photos as cameras and other programs write them: today's formats, EXIF orientation, colour
// profiles, 16-bit depth and metadata through Save, animation, and the memory budget.
// Fixtures are made on the spot with Qt's writers and the vips and ImageMagick tools.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QLabel>
#include <QProcess>
#include <QTabWidget>
#include <cstdlib>
#include <map>

#include "image/IconFile.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/PhotoInfo.h"
#include "support/TestSupport.h"
#include "tree/FilePropertiesDialog.h"

using Imaging::CImage;

namespace {

// Runs a command-line tool; its output is the test's business only when it fails.
bool Tool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString() << ": "
                  << p.readAllStandardError().toStdString();
    return false;
  }
  return true;
}

std::string Jpeg(const QImage& img, bool progressive = false) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(95);
  writer.setProgressiveScanWrite(progressive);
  EXPECT_TRUE(writer.write(img));
  return bytes.toStdString();
}

// The JPEG with an EXIF block holding just the orientation tag.
std::string WithOrientation(const std::string& jpeg, int orientation) {
  auto le16 = [](uint32_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
  auto le32 = [&](uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); };
  const std::string tiff = std::string("II*\0", 4) + le32(8) + le16(1) + le16(0x0112) + le16(3) + le32(1) +
                           le16(uint32_t(orientation)) + le16(0) + le32(0);
  const std::string app1 = std::string("Exif\0\0", 6) + tiff;
  const size_t len = app1.size() + 2;
  return jpeg.substr(0, 2) + "\xFF\xE1" + char(len >> 8) + char(len & 0xFF) + app1 + jpeg.substr(2);
}

bool Near(QRgb a, QRgb b, int tolerance = 12) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Which quarter colour sits in each corner: top-left, top-right, bottom-left, bottom-right. A
// colour counts by its clearly strongest channel, as encoders and RAW development shift shades.
std::string Corners(const QImage& img) {
  auto name = [&](int x, int y) {
    const QRgb c = img.pixel(x, y);
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (r > g + 80 && r > b + 80) return 'r';
    if (b > r + 80 && b > g + 80) return 'b';
    if (g > r + 80 && g > b + 80) return 'g';
    return '?';
  };
  const int w = img.width() - 3, h = img.height() - 3;
  return {name(2, 2), name(w, 2), name(2, h), name(w, h)};
}

constexpr QRgb GREEN = qRgb(0, 190, 94);

// A little-endian TIFF directory builder for EXIF blocks: entries with their values placed
// after the directory.
struct ExifDir {
  struct Entry {
    uint16_t tag, type;
    uint32_t count;
    std::string data;  // the value bytes
  };
  std::vector<Entry> entries;
  static std::string Le16(uint32_t v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
  static std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
  void Ascii(uint16_t tag, const std::string& text) { entries.push_back({tag, 2, uint32_t(text.size() + 1), text + '\0'}); }
  void Short(uint16_t tag, uint16_t v) { entries.push_back({tag, 3, 1, Le16(v) + Le16(0)}); }
  void Long(uint16_t tag, uint32_t v) { entries.push_back({tag, 4, 1, Le32(v)}); }
  void Rationals(uint16_t tag, std::vector<std::pair<uint32_t, uint32_t>> values) {
    std::string d;
    for (auto [n, den] : values) d += Le32(n) + Le32(den);
    entries.push_back({tag, 5, uint32_t(values.size()), d});
  }
  // The directory as placed at the offset, with its out-of-line values behind it.
  std::string At(uint32_t offset) const {
    std::string dir = Le16(uint32_t(entries.size())), extra;
    const uint32_t valuesAt = offset + 2 + 12 * uint32_t(entries.size()) + 4;
    for (const Entry& e : entries) {
      dir += Le16(e.tag) + Le16(e.type) + Le32(e.count);
      if (e.data.size() <= 4) {
        dir += e.data + std::string(4 - e.data.size(), '\0');
      } else {
        dir += Le32(valuesAt + uint32_t(extra.size()));
        extra += e.data;
      }
    }
    return dir + Le32(0) + extra;
  }
  size_t Size() const { return At(0).size(); }
};

// A DNG of w × h sensor cells (RGGB) that see the quarters picture: at each cell a high value
// when the cell's colour is the quarter's, a low one otherwise. With a preview the first
// directory holds it and the sensor data sits in a sub-directory; without, the first directory
// is the sensor data.
std::string Dng(const std::string& preview, int orientation = 1, uint32_t w = 128, uint32_t h = 96) {
  std::string raw;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const char quarter = y >= h / 2 ? 'G' : (x < w / 2 ? 'R' : 'B');
      const char cell = (y % 2) ? ((x % 2) ? 'B' : 'G') : ((x % 2) ? 'G' : 'R');
      raw += ExifDir::Le16(cell == quarter ? 50000 : 3000);
    }
  auto shorts = [](std::initializer_list<uint32_t> v) {
    std::string d;
    for (uint32_t x : v) d += ExifDir::Le16(x);
    return d;
  };
  ExifDir ifd0, sub;
  auto sensor = [&](ExifDir& dir, uint32_t rawAt) {
    dir.Long(254, 0);
    dir.Long(256, w);
    dir.Long(257, h);
    dir.Short(258, 16);
    dir.Short(259, 1);
    dir.Short(262, 32803);
    dir.Long(273, rawAt);
    dir.Short(277, 1);
    dir.Long(278, h);
    dir.Long(279, uint32_t(raw.size()));
    dir.entries.push_back({33421, 3, 2, shorts({2, 2})});
    dir.entries.push_back({33422, 1, 4, std::string("\0\1\1\2", 4)});
  };
  auto camera = [&](ExifDir& dir) {
    dir.Ascii(271, "Canon");
    dir.Ascii(272, "Test DNG");
    dir.Short(274, uint16_t(orientation));
    dir.entries.push_back({50706, 1, 4, std::string("\1\4\0\0", 4)});
  };
  if (preview.empty()) {
    auto fill = [&](uint32_t rawAt) {
      ifd0.entries.clear();
      sensor(ifd0, rawAt);
      camera(ifd0);
    };
    fill(0);
    fill(8 + uint32_t(ifd0.Size()));
    return std::string("II*\0", 4) + ExifDir::Le32(8) + ifd0.At(8) + raw;
  }
  auto fill = [&](uint32_t subAt, uint32_t previewAt, uint32_t rawAt) {
    ifd0.entries.clear();
    sub.entries.clear();
    ifd0.Long(254, 1);
    ifd0.Long(256, 100);
    ifd0.Long(257, 100);
    ifd0.entries.push_back({258, 3, 3, shorts({8, 8, 8})});
    ifd0.Short(259, 7);
    ifd0.Short(262, 6);
    ifd0.Long(273, previewAt);
    ifd0.Short(277, 3);
    ifd0.Long(279, uint32_t(preview.size()));
    ifd0.Long(330, subAt);
    camera(ifd0);
    sensor(sub, rawAt);
  };
  fill(0, 0, 0);
  const uint32_t subAt = 8 + uint32_t(ifd0.Size()), previewAt = subAt + uint32_t(sub.Size());
  fill(subAt, previewAt, previewAt + uint32_t(preview.size()));
  return std::string("II*\0", 4) + ExifDir::Le32(8) + ifd0.At(8) + sub.At(subAt) + preview + raw;
}

// A JPEG with a camera's EXIF block: maker, model, exposure, lens, date and position.
std::string CameraJpeg() {
  ExifDir gps;
  gps.Ascii(1, "N");
  gps.Rationals(2, {{48, 1}, {51, 1}, {2952, 100}});
  gps.Ascii(3, "E");
  gps.Rationals(4, {{2, 1}, {17, 1}, {4000, 100}});
  ExifDir photo;
  photo.Rationals(0x829A, {{1, 125}});
  photo.Rationals(0x829D, {{28, 10}});
  photo.Short(0x8827, 400);
  photo.Ascii(0x9003, "2024:06:01 10:30:00");
  photo.Rationals(0x920A, {{50, 1}});
  photo.Ascii(0xA434, "EF50mm f/1.8 STM");
  ExifDir ifd0;
  ifd0.Ascii(0x010F, "Canon");
  ifd0.Ascii(0x0110, "Canon EOS 90D");
  ifd0.Long(0x8769, 0);
  ifd0.Long(0x8825, 0);
  const uint32_t ifd0At = 8;
  const uint32_t photoAt = ifd0At + uint32_t(ifd0.Size());
  const uint32_t gpsAt = photoAt + uint32_t(photo.Size());
  ifd0.entries[2].data = ExifDir::Le32(photoAt);
  ifd0.entries[3].data = ExifDir::Le32(gpsAt);
  const std::string tiff = std::string("II*\0", 4) + ExifDir::Le32(ifd0At) + ifd0.At(ifd0At) + photo.At(photoAt) + gps.At(gpsAt);
  const std::string app1 = std::string("Exif\0\0", 6) + tiff;
  const std::string jpeg = Jpeg(test::Quarters(60, 40));
  const size_t len = app1.size() + 2;
  return jpeg.substr(0, 2) + "\xFF\xE1" + char(len >> 8) + char(len & 0xFF) + app1 + jpeg.substr(2);
}

}  // namespace

TEST(Photo, TodaysFormatsDecodeWithTheirSizeAndColour) {
  test::TempDir dir;
  const std::string base = dir.File("green.v");
  ASSERT_TRUE(Tool("vips", {"black", QString::fromStdString(dir.File("black.v")), "30", "20", "--bands", "3"}));
  ASSERT_TRUE(Tool("vips", {"linear", QString::fromStdString(dir.File("black.v")), QString::fromStdString(base),
                           "1 1 1", "0 190 94", "--uchar"}));
  const struct {
    const char* name;
    const char* info;
  } rows[] = {
      {"a.webp", "30x20x24b"}, {"a.heic", "30x20x24b"}, {"a.avif", "30x20x24b"},
      {"a.jxl", "30x20x24b"},  {"a.jp2", "30x20x24b"},  {"a.tif", "30x20x24b"},
  };
  for (const auto& r : rows) {
    const std::string path = dir.File(r.name);
    ASSERT_TRUE(Tool("vips", {"copy", QString::fromStdString(base), QString::fromStdString(path) + "[Q=100]"}));
    const CImage img = CImage::FromFile(path);
    EXPECT_EQ(GetImageInfoText(img), r.info) << r.name;
    EXPECT_TRUE(Near(img.Picture().pixel(15, 10), GREEN)) << r.name << std::hex << img.Picture().pixel(15, 10);
  }
  // Photoshop's format goes through ImageMagick; SVG is rendered.
  const std::string psd = dir.File("a.psd");
  ASSERT_TRUE(Tool("convert", {"-size", "30x20", "xc:rgb(0,190,94)", QString::fromStdString(psd)}));
  const std::string svg = dir.Write("a.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='20'>"
                                             "<rect width='30' height='20' fill='rgb(0,190,94)'/></svg>");
  for (const std::string& path : {psd, svg}) {
    const CImage img = CImage::FromFile(path);
    EXPECT_EQ(img.Width(), 30) << path;
    EXPECT_EQ(img.Height(), 20) << path;
    EXPECT_TRUE(Near(img.Picture().pixel(15, 10), GREEN)) << path;
  }
  // Garbage behind a format's signature is no picture, and no crash.
  const std::string heads[] = {std::string("RIFF\0\0\0\0WEBPVP8 ", 16), std::string("\0\0\0\x18" "ftypheic", 12),
                               "8BPS", "<svg", "\xFF\x0A", std::string("\0\0\0\x0CjP  \r\n\x87\n", 12),
                               // camera RAW signatures: LibRaw gets junk
                               "FUJIFILMCCD-RAW 0201", std::string("II*\0\x10\0\0\0CR\x02\0", 12), "IIRO"};
  for (const std::string& head : heads) {
    const std::string bytes = head + std::string(50, 'x');
    EXPECT_EQ(GetImageInfoText(CImage::FromMemory(bytes)), "0x0x0b") << head;
  }
}

TEST(Photo, VectorPicturesAreRenderedAtTheDetailAsked) {
  test::TempDir dir;
  const std::string svg = dir.Write("a.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='20'>"
                                             "<circle cx='15' cy='10' r='9' fill='red'/></svg>");
  auto bytes = std::make_shared<const std::string>(test::ReadFile(svg));
  CImage img = CImage::FromBytes(bytes, QSize(300, 200));
  EXPECT_EQ(img.Width(), 30);
  EXPECT_NEAR(img.HeldScale(), 10.0, 0.01);
  EXPECT_TRUE(img.EnsureScale(20.0));
  EXPECT_EQ(img.Picture().width(), 600);
}

TEST(Photo, ExifOrientationTurnsThePictureUpright) {
  const std::string plain = Jpeg(test::Quarters(60, 40));
  // The corners (top-left, top-right, bottom-left, bottom-right) once upright.
  const struct {
    int orientation;
    int width, height;
    const char* corners;
  } rows[] = {
      {1, 60, 40, "rbgg"}, {2, 60, 40, "brgg"}, {3, 60, 40, "ggbr"}, {4, 60, 40, "ggrb"},
      {5, 40, 60, "rgbg"}, {6, 40, 60, "grgb"}, {7, 40, 60, "gbgr"}, {8, 40, 60, "bgrg"},
  };
  test::TempDir dir;
  for (const auto& r : rows) {
    const std::string path = dir.Write("o" + std::to_string(r.orientation) + ".jpg", WithOrientation(plain, r.orientation));
    const CImage lazy = CImage::FromFile(path);
    EXPECT_EQ(lazy.Width(), r.width) << r.orientation;  // before the pixels are decoded
    EXPECT_EQ(lazy.Height(), r.height) << r.orientation;
    EXPECT_EQ(Corners(lazy.Picture()), r.corners) << r.orientation;
    EXPECT_EQ(Corners(CImage::FromFile(path).Thumbnail(r.width / 2, r.height / 2).Picture()), r.corners)
        << "thumbnail " << r.orientation;
    // Saved upright with orientation 1: read back, it looks the same.
    CImage turned = CImage::FromFile(path);
    const std::string out = dir.File("saved" + std::to_string(r.orientation) + ".jpg");
    ASSERT_EQ(turned.Save(out, "image/jpeg", 95), Imaging::SaveStatus::Ok);
    EXPECT_EQ(Corners(CImage::FromFile(out).Picture()), r.corners) << "saved " << r.orientation;
  }
  // A turn starts from the upright picture.
  CImage six = CImage::FromMemory(WithOrientation(plain, 6));
  six.RotateFlip(Imaging::Rotate270FlipNone);
  EXPECT_EQ(Corners(six.Picture()), "rbgg");
}

TEST(Photo, AnEmbeddedProfileIsShownInSrgb) {
  test::TempDir dir;
  const std::string srgb = dir.File("green.v"), wide = dir.File("wide.jpg"), untagged = dir.File("untagged.jpg");
  ASSERT_TRUE(Tool("vips", {"black", QString::fromStdString(dir.File("black.v")), "16", "16", "--bands", "3"}));
  ASSERT_TRUE(Tool("vips", {"linear", QString::fromStdString(dir.File("black.v")), QString::fromStdString(srgb),
                           "1 1 1", "0 190 94", "--uchar"}));
  ASSERT_TRUE(Tool("vips", {"copy", QString::fromStdString(srgb),
                           QString::fromStdString(dir.File("tagged.v"))}));
  // The same colour stored in the wide-gamut Display P3 space, its profile embedded.
  ASSERT_TRUE(Tool("vips", {"icc_transform", QString::fromStdString(srgb), QString::fromStdString(wide) + "[Q=100]",
                           "p3", "--input-profile", "srgb", "--embedded"}));
  ASSERT_TRUE(Tool("vips", {"copy", QString::fromStdString(wide), QString::fromStdString(untagged) + "[Q=100,strip]"}));
  const QRgb stored = CImage::FromFile(untagged).Picture().pixel(8, 8);
  EXPECT_FALSE(Near(stored, GREEN, 8)) << "the fixture stores other numbers";
  const CImage img = CImage::FromFile(wide);
  EXPECT_FALSE(img.Metadata().icc.empty());
  EXPECT_TRUE(Near(img.Picture().pixel(8, 8), GREEN, 6)) << std::hex << img.Picture().pixel(8, 8);
  EXPECT_TRUE(Near(img.Thumbnail(8, 8).Picture().pixel(4, 4), GREEN, 6));
  // Saved, the profile goes with the stored numbers: read back it still shows the same green.
  const std::string png = dir.File("again.png");
  ASSERT_EQ(img.Save(png, "image/png", 90), Imaging::SaveStatus::Ok);
  EXPECT_TRUE(Near(CImage::FromFile(png).Picture().pixel(8, 8), GREEN, 6));
}

TEST(Photo, SavingKeepsDepthAlphaAndMetadata) {
  test::TempDir dir;
  const std::string deep = dir.File("deep.png");
  ASSERT_TRUE(Tool("vips", {"black", QString::fromStdString(dir.File("black.v")), "8", "6", "--bands", "3"}));
  ASSERT_TRUE(Tool("vips", {"linear", QString::fromStdString(dir.File("black.v")),
                           QString::fromStdString(dir.File("deep.v")), "1 1 1", "1000 30000 65000"}));
  ASSERT_TRUE(Tool("vips", {"cast", QString::fromStdString(dir.File("deep.v")), QString::fromStdString(dir.File("u.v")), "ushort"}));
  ASSERT_TRUE(Tool("vips", {"copy", QString::fromStdString(dir.File("u.v")), QString::fromStdString(deep),
                            "--interpretation", "rgb16"}));
  const CImage img = CImage::FromFile(deep);
  EXPECT_EQ(GetImageInfoText(img), "8x6x48b");
  const struct {
    const char *name, *mime, *info;
  } rows[] = {
      {"out.png", "image/png", "8x6x48b"},
      {"out.tif", "image/tiff", "8x6x48b"},
      {"out.jpg", "image/jpeg", "8x6x24b"},
      {"out.webp", "image/webp", "8x6x24b"},
  };
  for (const auto& r : rows) {
    ASSERT_EQ(img.Save(dir.File(r.name), r.mime, 95), Imaging::SaveStatus::Ok) << r.name;
    EXPECT_EQ(GetImageInfoText(CImage::FromFile(dir.File(r.name))), r.info) << r.name;
  }
  // Scaling keeps the depth too, and the picture over itself stays 16-bit.
  ASSERT_EQ(img.Scaled(4, 3).Save(deep, "image/png", 0), Imaging::SaveStatus::Ok);
  EXPECT_EQ(GetImageInfoText(CImage::FromFile(deep)), "4x3x48b");

  // EXIF travels into every format that holds it; transparency where the format has it.
  QImage clear(10, 10, QImage::Format_ARGB32);
  clear.fill(qRgba(0, 0, 255, 0));
  const std::string exifJpeg = WithOrientation(Jpeg(test::Quarters(20, 10)), 1);
  const CImage photo = CImage::FromMemory(exifJpeg);
  ASSERT_FALSE(photo.Metadata().exif.empty());
  for (const char* name : {"m.jpg", "m.png", "m.webp"}) {
    const std::string path = dir.File(name);
    const std::string mime = std::string("image/") + (name[2] == 'j' ? "jpeg" : name + 2);
    ASSERT_EQ(photo.Save(path, mime, 90), Imaging::SaveStatus::Ok) << name;
    EXPECT_FALSE(CImage::FromFile(path).Metadata().exif.empty()) << name;
  }
  const CImage transparent = CImage::FromQImage(clear, Imaging::PixelFormat::ARGB32);
  for (const char* name : {"t.png", "t.webp", "t.tif"}) {
    ASSERT_EQ(transparent.Save(dir.File(name), std::string("image/") + (name[2] == 't' ? "tiff" : name + 2), 90),
              Imaging::SaveStatus::Ok);
    EXPECT_EQ(qAlpha(CImage::FromFile(dir.File(name)).Picture().pixel(5, 5)), 0) << name;
  }
}

TEST(Photo, AnimatedGifKeepsItsFramesDelaysAndLoops) {
  test::TempDir dir;
  const std::string gif = dir.File("anim.gif");
  ASSERT_TRUE(Tool("convert", {"-delay", "10", "-size", "12x8", "xc:red", "-delay", "20", "xc:lime", "-delay", "0",
                              "xc:blue", "-loop", "2", QString::fromStdString(gif)}));
  CImage img = CImage::FromFile(gif);
  ASSERT_EQ(img.FrameCount(), 3);
  EXPECT_EQ(img.Width(), 12);
  EXPECT_EQ(img.FrameDelay(0), 100);
  EXPECT_EQ(img.FrameDelay(1), 200);
  EXPECT_EQ(img.FrameDelay(2), 10) << "no frame is shown for less than 10 ms";
  EXPECT_EQ(img.LoopCount(), 2);
  EXPECT_TRUE(Near(img.Picture().pixel(3, 3), qRgb(255, 0, 0)));
  img.SetFrame(2);
  img.RotateFlip(Imaging::Rotate90FlipNone);
  EXPECT_EQ(img.Width(), 8);
  EXPECT_TRUE(Near(img.Picture().pixel(3, 3), qRgb(0, 0, 255)));
  img.SetFrame(1);
  EXPECT_EQ(img.Picture().width(), 8) << "every frame is turned";
}

TEST(Photo, TheMemoryBudgetReducesInsteadOfRefusing) {
  test::TempDir dir;
  const std::string big = dir.File("big.jpg");
  ASSERT_TRUE(Tool("vips", {"black", QString::fromStdString(big), "8000", "6000"}));
  const long long saved = Imaging::DecodeBudget();
  Imaging::SetDecodeBudget(64LL << 20);
  CImage img = CImage::FromFile(big);
  EXPECT_EQ(GetImageInfoText(img), "8000x6000x8b");
  img.Picture();
  EXPECT_EQ(img.Width(), 8000) << "the true size stays";
  EXPECT_LE(img.HeldScale(), 0.25);
  EXPECT_GT(img.HeldScale(), 0.0);
  EXPECT_FALSE(img.EnsureScale(1.0)) << "no finer decode fits the budget";
  Imaging::SetDecodeBudget(saved);
  EXPECT_TRUE(img.EnsureScale(1.0));
  EXPECT_EQ(img.HeldScale(), 1.0);

  // Headers that claim huge pictures over a few bytes of data cost little and show nothing.
  std::string progressive = Jpeg(test::Quarters(16, 16), true);
  const size_t sof = progressive.find("\xFF\xC2");
  ASSERT_NE(sof, std::string::npos);
  progressive[sof + 5] = progressive[sof + 7] = char(0x3E);  // 16000 × 16000
  progressive[sof + 6] = progressive[sof + 8] = char(0x80);
  std::string tga(18, '\0');
  tga[2] = 2;
  tga[12] = tga[14] = 0;
  tga[13] = tga[15] = 0x40;  // 16384 × 16384
  tga[16] = 32;
  tga += std::string(100, '\x55');
  for (const std::string& bytes : {progressive, tga}) {
    const CImage lie = CImage::FromMemory(bytes);
    EXPECT_EQ(GetImageInfoText(lie), "0x0x0b");
    EXPECT_EQ(lie.Error(), Imaging::DecodeError::Truncated);
  }
}

TEST(Photo, PropertiesTellHowThePhotoWasTaken) {
  test::TempDir dir;
  const std::string jpeg = dir.Write("camera.jpg", CameraJpeg());
  const auto rows = Imaging::PhotoProperties(jpeg, false);
  const std::map<std::string, std::string> by(rows.begin(), rows.end());
  EXPECT_EQ(by.at("Camera"), "Canon EOS 90D");
  EXPECT_EQ(by.at("Lens"), "EF50mm f/1.8 STM");
  EXPECT_EQ(by.at("Exposure"), "1/125 s, F2.8");
  EXPECT_EQ(by.at("ISO"), "400");
  EXPECT_EQ(by.at("Focal length"), "50.0 mm");
  EXPECT_EQ(by.at("Date taken"), "2024:06:01 10:30:00");
  EXPECT_EQ(by.at("GPS"), "48.858200, 2.294444");
  EXPECT_EQ(by.at("Dimensions"), "60 x 40");
  EXPECT_EQ(by.at("Colour profile"), "sRGB");
  // The same block in a PNG written by Save; nothing for a picture without it, or no picture.
  ASSERT_EQ(CImage::FromFile(jpeg).Save(dir.File("camera.png"), "image/png", 0), Imaging::SaveStatus::Ok);
  const auto png = Imaging::PhotoProperties(dir.File("camera.png"), true);
  ASSERT_FALSE(png.empty());
  EXPECT_EQ(png.front(), (std::pair<std::string, std::string>{"カメラ", "Canon EOS 90D"}));
  EXPECT_TRUE(Imaging::PhotoProperties(dir.Write("plain.jpg", Jpeg(test::Quarters(8, 8))), false).empty());
  EXPECT_TRUE(Imaging::PhotoProperties(dir.Write("junk.jpg", std::string("\xFF\xD8\xFF\xE1\x00\x10" "Exif\0\0II*\0\xFF\xFF", 18)), false).empty());
  EXPECT_TRUE(Imaging::PhotoProperties(dir.File("missing.jpg"), false).empty());
}

TEST(Photo, ThePropertiesDialogGainsAPhotoPage) {
  test::TempDir dir;
  CFilePropertiesDialog camera(dir.Write("camera.jpg", CameraJpeg()), nullptr);
  auto* tabs = camera.findChild<QTabWidget*>("propertyPages");
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(1), "Photo");
  QStringList texts;
  for (const QLabel* label : tabs->widget(1)->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains("Canon EOS 90D")) << texts.join('|').toStdString();
  EXPECT_TRUE(texts.contains("Camera:"));
  // A photo without camera data keeps the single page.
  CFilePropertiesDialog plain(dir.Write("plain.jpg", Jpeg(test::Quarters(8, 8))), nullptr);
  EXPECT_EQ(plain.findChild<QTabWidget*>("propertyPages"), nullptr);
}

TEST(Photo, ZoomingInOnAPictureAboveTheBudgetShowsItsFullDetail) {
  // Columns one pixel wide, alternately black and white, in a corner of a large photo: held at a
  // quarter of its size they are grey; drawn at full size they must come back.
  QImage big(8000, 6000, QImage::Format_RGB32);
  big.fill(qRgb(0, 0, 200));
  for (int y = 100; y < 200; ++y)
    for (int x = 7700; x < 7800; ++x) big.setPixel(x, y, (x % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  auto bytes = std::make_shared<const std::string>(Jpeg(big));
  big = QImage();
  const long long saved = Imaging::DecodeBudget();
  Imaging::SetDecodeBudget(64LL << 20);
  CImage img = CImage::FromBytes(bytes);
  ASSERT_LE(img.HeldScale(), 0.25);
  auto columns = [&](bool turned) {
    // 40 true pixels around the pattern, drawn at one display pixel per true pixel.
    QImage out(40, 40, QImage::Format_RGB32);
    out.fill(Qt::red);
    QPainter painter(&out);
    const QRectF src = turned ? QRectF(6000 - 200, 7700, 40, 40) : QRectF(7700, 100, 40, 40);
    img.Draw(painter, QRectF(0, 0, 40, 40), src);
    painter.end();
    int changes = 0;
    for (int i = 1; i < 40; ++i) {
      const QRgb a = turned ? out.pixel(20, i - 1) : out.pixel(i - 1, 20), b = turned ? out.pixel(20, i) : out.pixel(i, 20);
      if (std::abs(qGray(a) - qGray(b)) > 120) ++changes;
    }
    return changes;
  };
  EXPECT_GE(columns(false), 30) << "full detail where the zoom shows it";
  img.RotateFlip(Imaging::Rotate90FlipNone);  // the columns become rows, top right
  EXPECT_EQ(img.Width(), 6000);
  EXPECT_GE(columns(true), 30) << "and after a turn";
  Imaging::SetDecodeBudget(saved);
}

TEST(Photo, ACameraRawShowsItsPreviewAndItsSensorDataWhereThePreviewFallsShort) {
  test::TempDir dir;
  // The previews here are mirrored, so that what is shown tells which road it came by.
  // A preview of half the sensor's size: a fitted view or a thumbnail takes it; zoomed past
  // it, the sensor data is developed.
  const std::string dng = dir.Write("shot.dng", Dng(Jpeg(test::Quarters(64, 48).mirrored(true, false))));
  CImage fitted = CImage::FromBytes(std::make_shared<const std::string>(test::ReadFile(dng)), QSize(64, 48));
  EXPECT_EQ(GetImageInfoText(fitted), "128x96x24b");
  EXPECT_DOUBLE_EQ(fitted.HeldScale(), 0.5);
  EXPECT_EQ(Corners(fitted.Picture()), "brgg");
  EXPECT_EQ(Corners(CImage::FromFile(dng).Thumbnail(32, 24).Picture()), "brgg");
  EXPECT_TRUE(fitted.EnsureScale(1.0));
  EXPECT_DOUBLE_EQ(fitted.HeldScale(), 1.0);
  EXPECT_EQ(Corners(fitted.Picture()), "rbgg") << "developed";
  // A preview of the sensor's size serves at any zoom: nothing is developed.
  const std::string whole = dir.Write("whole.dng", Dng(Jpeg(test::Quarters(128, 96).mirrored(true, false))));
  const CImage full = CImage::FromBytes(std::make_shared<const std::string>(test::ReadFile(whole)));
  EXPECT_DOUBLE_EQ(full.HeldScale(), 1.0);
  EXPECT_EQ(Corners(full.Picture()), "brgg");
  EXPECT_EQ(Corners(CImage::FromFile(whole).Picture()), "brgg");

  // No preview, a letterboxed one or a damaged one: developed, turned by the file's orientation,
  // at half size where that is detail enough.
  QImage letterbox(64, 64, QImage::Format_RGB32);
  letterbox.fill(Qt::black);
  QPainter(&letterbox).drawImage(0, 8, test::Quarters(64, 48));
  const struct {
    const char* name;
    std::string bytes;
    const char* info;
    const char* corners;
  } rows[] = {
      {"bare.dng", Dng({}), "128x96x24b", "rbgg"},
      {"letterboxed.dng", Dng(Jpeg(letterbox)), "128x96x24b", "rbgg"},
      {"damaged.dng", Dng(std::string(300, 'x')), "128x96x24b", "rbgg"},
      {"sideways.dng", Dng({}, 6), "96x128x24b", "grgb"},
  };
  for (const auto& r : rows) {
    const std::string path = dir.Write(r.name, r.bytes);
    const CImage lazy = CImage::FromFile(path);
    EXPECT_EQ(GetImageInfoText(lazy), r.info) << r.name;
    EXPECT_EQ(Corners(lazy.Picture()), r.corners) << r.name;
    EXPECT_DOUBLE_EQ(lazy.HeldScale(), 1.0) << r.name;
    const CImage half = CImage::FromBytes(std::make_shared<const std::string>(r.bytes), QSize(48, 48));
    EXPECT_DOUBLE_EQ(half.HeldScale(), 0.5) << r.name;
    EXPECT_EQ(Corners(half.Picture()), r.corners) << r.name;
    const Imaging::Preview preview = Imaging::PreviewFromFile(path, 32);
    EXPECT_EQ(Corners(preview.picture), r.corners) << r.name;
  }
  // Cut short, the sensor data is not there to develop: nothing shown, and no crash.
  const std::string bare = Dng({});
  for (size_t keep : {bare.size() / 2, size_t(300), size_t(40)})
    EXPECT_EQ(GetImageInfoText(CImage::FromMemory(bare.substr(0, keep))), "0x0x0b") << keep;
}

namespace {

// A HEIF photo made from a JPEG whose EXIF block says orientation 6: heif-enc keeps the block,
// but in a HEIF file only the item's own properties turn the picture.
std::string HeifWithStaleExif(const test::TempDir& dir) {
  const std::string jpeg = dir.Write("sideways.jpg", WithOrientation(Jpeg(test::Quarters(60, 40)), 6));
  const std::string heic = dir.File("plain.heic");
  if (!Tool("heif-enc", {"-q", "95", QString::fromStdString(jpeg), "-o", QString::fromStdString(heic)})) return {};
  return test::ReadFile(heic);
}

// The turns and mirrors a HEIF file can declare, with the picture they give (as libheif reads
// the mirror axis: 0 top to bottom, 1 left to right).
struct HeifRow {
  const char* name;
  std::initializer_list<test::HeifProperty> properties;
  int width, height;
  const char* corners;
};
const HeifRow HEIF_ROWS[] = {
    {"none.heic", {}, 60, 40, "rbgg"},
    {"left.heic", {{"irot", 1}}, 40, 60, "bgrg"},
    {"right.heic", {{"irot", 3}}, 40, 60, "grgb"},
    {"half.heic", {{"irot", 2}}, 60, 40, "ggbr"},
    {"mirror.heic", {{"imir", 1}}, 60, 40, "brgg"},
    {"flip.heic", {{"imir", 0}}, 60, 40, "ggrb"},
    {"left-mirror.heic", {{"irot", 1}, {"imir", 1}}, 40, 60, "gbgr"},
};

// Where the strongly coloured pixels of a screenshot are, inside the area.
QRect ColouredPart(const QImage& shot, QRect area) {
  QRect found;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c.saturation() > 200 && c.value() > 100) found |= QRect(x, y, 1, 1);
    }
  return found;
}

}  // namespace

TEST(Photo, HeifTurnsAndMirrorsAreAppliedOnce) {
  test::TempDir dir;
  const std::string plain = HeifWithStaleExif(dir);
  ASSERT_FALSE(plain.empty());
  for (const HeifRow& r : HEIF_ROWS) {
    const std::string path = dir.Write(r.name, test::WithHeifProperties(plain, r.properties));
    const std::string size = std::to_string(r.width) + "x" + std::to_string(r.height);
    const CImage lazy = CImage::FromFile(path);
    EXPECT_EQ(GetImageInfoText(lazy), size + "x24b") << r.name << ": before the pixels are decoded";
    EXPECT_EQ(Corners(lazy.Picture()), r.corners) << r.name;
    EXPECT_EQ(Corners(CImage::FromFile(path).Thumbnail(r.width / 2, r.height / 2).Picture()), r.corners) << r.name;
    // The folder grid's road.
    const Imaging::Preview preview = Imaging::PreviewFromFile(path, 30);
    EXPECT_EQ(QSize(preview.width, preview.height), QSize(r.width, r.height)) << r.name;
    EXPECT_EQ(preview.picture.size(), QSize(r.width, r.height).scaled(30, 30, Qt::KeepAspectRatio)) << r.name;
    EXPECT_EQ(Corners(preview.picture), r.corners) << r.name;
    const Imaging::Preview probe = Imaging::ProbeFile(path);
    EXPECT_EQ(QSize(probe.width, probe.height), QSize(r.width, r.height)) << r.name;
    // Saved, it stays as shown (no orientation left to turn it again) and turns start from it.
    CImage img = CImage::FromFile(path);
    const std::string saved = dir.File(std::string(r.name) + ".jpg");
    ASSERT_EQ(img.Save(saved, "image/jpeg", 95), Imaging::SaveStatus::Ok);
    EXPECT_EQ(Corners(CImage::FromFile(saved).Picture()), r.corners) << r.name << " saved";
    img.RotateFlip(Imaging::Rotate90FlipNone);
    img.RotateFlip(Imaging::Rotate270FlipNone);
    EXPECT_EQ(Corners(img.Picture()), r.corners) << r.name << " turned and back";
  }
}

TEST(Photo, AHeifTurnedByItsPropertiesIsShownConvertedAndThumbnailedUpright) {
  test::TempDir home;
  const std::string plain = HeifWithStaleExif(home);
  ASSERT_FALSE(plain.empty());
  const std::string photos = home.MakeDir("photos");
  const std::string left = home.Write("photos/left.heic", test::WithHeifProperties(plain, {{"irot", 1}}));
  home.Write("photos/none.heic", plain);
  const std::string shot = home.File("shot.png");
  const QJsonObject s = test::ScriptedState(QUORVIN_BINARY, home,
                                            {"--geometry", "800x600", "--select", QString::fromStdString(left),
                                             "--command", "32799", "--screenshot", QString::fromStdString(shot)});
  const QJsonObject picture = s["picture"].toObject();
  EXPECT_EQ(picture["imageSize"].toArray(), (QJsonArray{40, 60}));
  EXPECT_EQ(s["status"].toArray()[1].toString(), "40x60x24b");
  // At 100 % in the pane right of the tree: a 40 × 60 picture, blue top left.
  const QImage screen(QString::fromStdString(shot));
  ASSERT_FALSE(screen.isNull());
  const QRect part = ColouredPart(screen, QRect(300, 80, 480, 480));
  EXPECT_EQ(part.size(), QSize(40, 60)) << s["zoomText"].toString().toStdString();
  EXPECT_EQ(Corners(screen.copy(part)), "bgrg");

  const QJsonObject folder = test::ScriptedState(QUORVIN_BINARY, home, {"--select", QString::fromStdString(photos)})["folder"].toObject();
  std::map<QString, QJsonArray> thumbs;
  for (const QJsonValue& v : folder["items"].toArray()) thumbs[v.toObject()["name"].toString()] = v.toObject()["thumb"].toArray();
  EXPECT_EQ(thumbs["left.heic"], (QJsonArray{40, 60}));
  EXPECT_EQ(thumbs["none.heic"], (QJsonArray{60, 40}));

  QProcess convert;
  convert.start(QUORVIN_BINARY, {"--convert", QString::fromStdString(photos), "--to", QString::fromStdString(home.File("out")),
                                 "--format", "png"});
  ASSERT_TRUE(convert.waitForFinished(60000));
  EXPECT_EQ(convert.exitCode(), 0) << convert.readAllStandardOutput().toStdString();
  EXPECT_EQ(Corners(CImage::FromFile(home.File("out/left.png")).Picture()), "bgrg");
  EXPECT_EQ(Corners(CImage::FromFile(home.File("out/none.png")).Picture()), "rbgg");
}
