// The icon-file reader: which image of a file it chooses, which files it refuses, how the
// stored bitmap and its mask become a picture, and the cursor picture.

#include <gtest/gtest.h>

#include <QBuffer>

#include "image/IconFile.h"
#include "support/TestSupport.h"

namespace {

std::string LE16(uint32_t v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string LE32(uint32_t v) { return LE16(v & 0xFFFF) + LE16(v >> 16); }

// A stored icon image: 40-byte header, palette, colour rows (bottom-up), mask rows. Every
// pixel has colour index 1 (or the colour `rgb`), except that the top-left pixel is masked.
std::string Dib(int w, int h, int bits, uint32_t rgb = 0x00336699) {
  std::string b = LE32(40) + LE32(uint32_t(w)) + LE32(uint32_t(h * 2)) + LE16(1) + LE16(uint32_t(bits)) + LE32(0) +
                  LE32(0) + LE32(0) + LE32(0) + LE32(0) + LE32(0);
  if (bits <= 8) {
    for (int i = 0; i < (1 << bits); ++i) b += i == 1 ? LE32(rgb) : LE32(0);
  }
  const size_t stride = ((size_t(w) * size_t(bits) + 31) / 32) * 4;
  const size_t maskStride = ((size_t(w) + 31) / 32) * 4;
  for (int y = 0; y < h; ++y) {
    std::string row(stride, '\0');
    for (int x = 0; x < w; ++x) {
      if (bits <= 8) {
        const size_t bit = size_t(x) * size_t(bits);
        row[bit / 8] = char(uint8_t(row[bit / 8]) | (1u << (8 - bits - bit % 8)));
      } else {
        const size_t p = size_t(x) * size_t(bits / 8);
        if (bits == 16) {  // 5-5-5
          const uint32_t v = ((rgb >> 19) & 31) << 10 | ((rgb >> 11) & 31) << 5 | ((rgb >> 3) & 31);
          row[p] = char(v & 0xFF);
          row[p + 1] = char(v >> 8);
          continue;
        }
        row[p] = char(rgb & 0xFF);
        row[p + 1] = char((rgb >> 8) & 0xFF);
        row[p + 2] = char((rgb >> 16) & 0xFF);
        if (bits == 32) row[p + 3] = char(0xFF);
      }
    }
    b += row;
  }
  for (int y = 0; y < h; ++y) {
    std::string row(maskStride, '\0');
    if (y == h - 1) row[0] = char(0x80);  // bottom-up: the last row stored is the top row
    b += row;
  }
  return b;
}

// An icon file of the given images, in order.
std::string Ico(const std::vector<std::string>& images, uint32_t type = 1) {
  std::string header = LE16(0) + LE16(type) + LE16(uint32_t(images.size()));
  size_t offset = 6 + 16 * images.size();
  std::string dir, data;
  for (const std::string& img : images) {
    dir += std::string(8, '\0') + LE32(uint32_t(img.size())) + LE32(uint32_t(offset));
    offset += img.size();
    data += img;
  }
  return header + dir + data;
}

struct Chosen {
  int index;
  uint32_t width, depth;
};

Chosen Choose(const std::string& file) {
  std::vector<IconImage> images;
  if (!ReadIconImages(file, images)) return {-2, 0, 0};
  const int i = ChooseIconImage(images);
  if (i < 0) return {-1, 0, 0};
  return {i, images[size_t(i)].nWidth, images[size_t(i)].nColorDepth};
}

}  // namespace

TEST(IconFile, ChoosesGreatestWidthThenGreatestDepthFirstWins) {
  struct Row {
    const char* name;
    std::vector<std::string> images;
    Chosen expected;
  } rows[] = {
      {"16 then 32", {Dib(16, 16, 8), Dib(32, 32, 8)}, {1, 32, 8}},
      {"32 then 16", {Dib(32, 32, 8), Dib(16, 16, 8)}, {0, 32, 8}},
      {"4, 32 and 8 bits", {Dib(32, 32, 4), Dib(32, 32, 32), Dib(32, 32, 8)}, {1, 32, 32}},
      {"two equal", {Dib(32, 32, 32), Dib(32, 32, 32)}, {0, 32, 32}},
      {"deeper but narrower", {Dib(16, 16, 32), Dib(48, 48, 4)}, {1, 48, 4}},
      {"one", {Dib(24, 24, 24)}, {0, 24, 24}},
  };
  for (const Row& r : rows) {
    const Chosen c = Choose(Ico(r.images));
    EXPECT_EQ(c.index, r.expected.index) << r.name;
    EXPECT_EQ(c.width, r.expected.width) << r.name;
    EXPECT_EQ(c.depth, r.expected.depth) << r.name;
  }
}

TEST(IconFile, RefusesWhatIsNoIconOrIsCutShort) {
  const std::string good = Ico({Dib(16, 16, 8), Dib(32, 32, 8)});
  std::string pastEnd = good;
  pastEnd.replace(6 + 16 + 12, 4, LE32(uint32_t(good.size()) + 10));  // second image's offset
  std::string hugeSize = good;
  hugeSize.replace(6 + 8, 4, LE32(0xFFFFFFF0u));  // first image claims 4 GB
  std::string reserved = good;
  reserved[0] = 1;
  struct Row {
    const char* name;
    std::string file;
  } rows[] = {
      {"cursor type 2", Ico({Dib(32, 32, 8)}, 2)},
      {"count 0", Ico({})},
      {"reserved not 0", reserved},
      {"header only", good.substr(0, 5)},
      {"directory cut short", good.substr(0, 6 + 20)},
      {"cut inside an image", good.substr(0, good.size() - 3)},
      {"offset past the end", pastEnd},
      {"size past the end", hugeSize},
      {"empty", ""},
  };
  test::TempDir dir;
  for (const Row& r : rows) {
    EXPECT_EQ(Choose(r.file).index, -2) << r.name;
    const std::string path = dir.Write("bad.ico", r.file);
    EXPECT_TRUE(LoadIconFile(path).isNull()) << r.name;
    EXPECT_EQ(GetImageInfoText(Imaging::CImage::FromIcon(LoadIconFile(path))), "0x0x0b") << r.name;
  }
  EXPECT_TRUE(LoadIconFile(dir.File("missing.ico")).isNull());
}

TEST(IconFile, EveryDepthBecomesAPictureWithItsMask) {
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    IconImage img;
    img.bytes = Dib(20, 12, bits, 0x00FF8000);
    const QImage pic = IconImageToPicture(img);
    ASSERT_EQ(pic.size(), QSize(20, 12)) << bits;
    EXPECT_EQ(qAlpha(pic.pixel(5, 5)), 255) << bits;
    if (bits == 32) {
      EXPECT_EQ(qAlpha(pic.pixel(0, 0)), 255) << "its own alpha decides";
    } else {
      EXPECT_EQ(qAlpha(pic.pixel(0, 0)), 0) << bits;
    }
    // Orange, or for 16 bits the nearest 5-5-5 colour.
    EXPECT_NEAR(qRed(pic.pixel(5, 5)), 255, 8) << bits;
    EXPECT_NEAR(qGreen(pic.pixel(5, 5)), 128, 8) << bits;
    EXPECT_EQ(qBlue(pic.pixel(5, 5)), 0) << bits;
  }
}

TEST(IconFile, LoadsTheChosenImageAndItsEmbeddedPng) {
  test::TempDir dir;
  const QImage icon = LoadIconFile(dir.Write("two.ico", Ico({Dib(16, 16, 8), Dib(32, 32, 24)})));
  EXPECT_EQ(icon.size(), QSize(32, 32));
  EXPECT_EQ(GetImageInfoText(Imaging::CImage::FromIcon(icon)), "32x32x32b");

  QImage png(48, 48, QImage::Format_ARGB32);
  png.fill(qRgba(0, 0, 255, 128));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  png.save(&buffer, "PNG");
  const QImage fromPng = LoadIconFile(dir.Write("png.ico", Ico({Dib(32, 32, 32), bytes.toStdString()})));
  ASSERT_EQ(fromPng.size(), QSize(48, 48));
  EXPECT_EQ(qAlpha(fromPng.pixel(10, 10)), 128);
}

TEST(IconFile, ACursorFileShowsTheCursorsOwnPicture) {
  test::TempDir dir;
  const std::string cur = dir.Write("arrow.cur", Ico({Dib(32, 32, 4, 0x00FF0000)}, 2));
  EXPECT_TRUE(LoadIconFile(cur).isNull());  // the icon reader refuses cursors
  const QImage pic = GetShellFileIcon(cur);
  ASSERT_EQ(pic.size(), QSize(32, 32));
  EXPECT_EQ(qRed(pic.pixel(10, 10)), 255);
  EXPECT_EQ(qAlpha(pic.pixel(0, 0)), 0);
}

TEST(IconFile, BitsPerPixelTable) {
  using P = Imaging::PixelFormat;
  const std::pair<P, int> rows[] = {
      {P::Indexed1, 1},  {P::Indexed4, 4}, {P::Indexed8, 8},  {P::Grey16, 16},   {P::RGB555, 16},
      {P::RGB565, 16},   {P::ARGB1555, 16}, {P::RGB24, 24},   {P::RGB32, 32},    {P::ARGB32, 32},
      {P::PARGB32, 32},  {P::RGB48, 48},   {P::ARGB64, 64},   {P::PARGB64, 64}, {P::Undefined, 0},
  };
  for (const auto& [format, bits] : rows) EXPECT_EQ(BitsPerPixelOf(format), bits) << int(format);
}
