// Thumbnail pictures made off the widgets: the desktop's shared thumbnail cache (keys, modes,
// seeded and stale entries, failures), video frames and audio covers, files that are no files,
// and the thread pool's order and dropping.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <set>
#include <fcntl.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"
#include "app/FileTypes.h"
#include "platform/imaging/JpegCodec.h"
#include "platform/thumbcache/ThumbnailCache.h"
#include "thumbs/ThumbnailJob.h"
#include "thumbs/ThumbnailPool.h"

namespace {

std::string Encoded(int w, int h, QColor colour, const char* format) {
  return test::EncodedPicture(w, h, colour, format);
}
ThumbnailRequest RequestFor(const std::string& path) {
  ThumbnailRequest r;
  r.path = path;
  r.kind = GetFileKind(path);
  return r;
}

std::string CachePathOf(const std::string& file, int flavour = 128) {
  return ThumbCache::ThumbnailPath(ThumbCache::FileUri(file), flavour);
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

void SetMTime(const std::string& path, time_t seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A picture stored in the cache as another program would store it.
void Seed(const std::string& file, QColor colour, const std::string& uri, long long mtime, long long size) {
  QImage seeded(128, 96, QImage::Format_RGB32);
  seeded.fill(colour);
  seeded.setText("Thumb::URI", QString::fromStdString(uri));
  seeded.setText("Thumb::MTime", QString::number(mtime));
  if (size >= 0) seeded.setText("Thumb::Size", QString::number(size));
  const std::string path = CachePathOf(file);
  const std::string folder = path.substr(0, path.rfind('/'));
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
  ASSERT_TRUE(seeded.save(QString::fromStdString(path), "PNG"));
}

bool HaveFfmpeg() { return std::system("command -v ffmpeg >/dev/null 2>&1") == 0; }

bool RunShell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace

TEST(ThumbnailCache, NewThumbnailsAreStoredWithTheirKeysPrivatelyAndReadBack) {
  test::TempDir dir;
  const std::string photo = dir.Write("photo with space.jpg", Encoded(640, 480, QColor(40, 120, 200), "JPEG"));
  const ThumbnailResult made = MakeThumbnailPicture(RequestFor(photo));
  ASSERT_FALSE(made.picture.isNull());
  EXPECT_EQ(made.picture.size(), QSize(100, 75));
  EXPECT_EQ(made.width, 640);
  EXPECT_FALSE(made.cached);

  const std::string stored = CachePathOf(photo);
  EXPECT_NE(ThumbCache::FileUri(photo).find("photo%20with%20space.jpg"), std::string::npos);
  QImageReader reader(QString::fromStdString(stored), "png");
  const QImage png = reader.read();
  ASSERT_FALSE(png.isNull()) << stored;
  EXPECT_EQ(png.size(), QSize(128, 96));
  struct stat st {};
  ASSERT_EQ(::stat(photo.c_str(), &st), 0);
  EXPECT_EQ(png.text("Thumb::URI").toStdString(), "file://" + photo.substr(0, photo.rfind('/')) + "/photo%20with%20space.jpg");
  EXPECT_EQ(png.text("Thumb::MTime").toLongLong(), static_cast<long long>(st.st_mtime));
  EXPECT_EQ(png.text("Thumb::Size").toLongLong(), static_cast<long long>(st.st_size));
  EXPECT_EQ(png.text("Thumb::Image::Width"), "640");
  EXPECT_EQ(ModeOf(stored), 0600u);
  EXPECT_EQ(ModeOf(stored.substr(0, stored.rfind('/'))), 0700u);

  const ThumbnailResult again = MakeThumbnailPicture(RequestFor(photo));
  EXPECT_TRUE(again.cached);
  EXPECT_EQ(again.picture.size(), QSize(100, 75));
  EXPECT_EQ(again.width, 640);
  EXPECT_EQ(again.height, 480);

  // A larger box is served from the large folder, made for it.
  ThumbnailRequest large = RequestFor(photo);
  large.metrics = GridMetrics::ForSize(256);
  const ThumbnailResult big = MakeThumbnailPicture(large);
  EXPECT_EQ(big.picture.size(), QSize(256, 192));
  EXPECT_FALSE(big.cached);
  EXPECT_FALSE(QImage(QString::fromStdString(CachePathOf(photo, 256))).isNull());
}

// A thumbnail writer killed between creating its temporary file and renaming it leaves the
// file behind; the next store into that folder removes it.
TEST(ThumbnailCache, TemporariesOfADeadWriterGoWithTheNextStore) {
  test::TempDir dir;
  const std::string photo = dir.Write("photo.png", Encoded(64, 48, QColor(200, 40, 40), "PNG"));
  const std::string folder = ThumbCache::CacheRoot() + "/normal";
  ASSERT_TRUE(RunShell("mkdir -p '" + folder + "'"));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  const std::string stale = folder + "/.quorvin-" + std::to_string(child) + "-Ab12Cd";
  ASSERT_TRUE(RunShell("echo half > '" + stale + "'"));
  ASSERT_FALSE(MakeThumbnailPicture(RequestFor(photo)).picture.isNull());
  EXPECT_FALSE(QImage(QString::fromStdString(CachePathOf(photo))).isNull());
  EXPECT_NE(::access(stale.c_str(), F_OK), 0);
}

TEST(ThumbnailCache, ASeededEntryIsUsedOnlyWhileItsKeysMatchTheFile) {
  test::TempDir dir;
  const std::string photo = dir.Write("seeded.jpg", Encoded(640, 480, Qt::blue, "JPEG"));
  struct stat st {};
  ASSERT_EQ(::stat(photo.c_str(), &st), 0);
  const std::string uri = ThumbCache::FileUri(photo);
  struct Row {
    const char* what;
    std::string uri;
    long long mtime, size;
    bool used;
  };
  const Row rows[] = {
      {"matching keys", uri, st.st_mtime, st.st_size, true},
      {"no size key", uri, st.st_mtime, -1, true},
      {"older mtime", uri, st.st_mtime - 10, st.st_size, false},
      {"other size", uri, st.st_mtime, st.st_size + 1, false},
      {"other file's uri", uri + "x", st.st_mtime, st.st_size, false},
  };
  for (const Row& r : rows) {
    Seed(photo, Qt::red, r.uri, r.mtime, r.size);
    const ThumbnailResult result = MakeThumbnailPicture(RequestFor(photo));
    ASSERT_FALSE(result.picture.isNull()) << r.what;
    EXPECT_EQ(result.cached, r.used) << r.what;
    const QColor centre = result.picture.pixelColor(50, 37);
    EXPECT_EQ(centre.red() > 200 && centre.blue() < 60, r.used) << r.what << " " << centre.name().toStdString();
  }
  // A damaged entry is made again and replaced.
  ASSERT_EQ(std::system(("printf 'not a png' > '" + CachePathOf(photo) + "'").c_str()), 0);
  EXPECT_FALSE(MakeThumbnailPicture(RequestFor(photo)).cached);
  EXPECT_TRUE(MakeThumbnailPicture(RequestFor(photo)).cached);
}

TEST(ThumbnailCache, AFailureIsRecordedAndNotRetriedUntilTheFileChanges) {
  test::TempDir dir;
  const std::string good = Encoded(320, 240, Qt::green, "JPEG");
  const std::string path = dir.Write("flaky.jpg", std::string("\xff\xd8\xff\xe0") + std::string(good.size() - 4, 'x'));
  SetMTime(path, 1700000000);
  const ThumbnailResult first = MakeThumbnailPicture(RequestFor(path));
  EXPECT_TRUE(first.picture.isNull());
  EXPECT_EQ(first.width, 0);
  const std::string failure =
      ThumbCache::CacheRoot() + "/fail/quorvin-" QUORVIN_VERSION "/" + CachePathOf(path).substr(CachePathOf(path).rfind('/') + 1);
  EXPECT_FALSE(QImage(QString::fromStdString(failure)).isNull()) << failure;

  // The same size and time: the recorded failure stands.
  dir.Write("flaky.jpg", good);
  SetMTime(path, 1700000000);
  EXPECT_TRUE(MakeThumbnailPicture(RequestFor(path)).picture.isNull());
  // A new time: tried again.
  SetMTime(path, 1700000100);
  EXPECT_EQ(MakeThumbnailPicture(RequestFor(path)).picture.size(), QSize(100, 75));
}

TEST(ThumbnailCache, FilesInsideTheCacheGetNoThumbnailsOfTheirOwn) {
  const std::string inside = ThumbCache::CacheRoot() + "/normal/0123456789abcdef0123456789abcdef.png";
  ASSERT_EQ(std::system(("mkdir -p '" + ThumbCache::CacheRoot() + "/normal'").c_str()), 0);
  QImage img(128, 96, QImage::Format_RGB32);
  img.fill(Qt::yellow);
  ASSERT_TRUE(img.save(QString::fromStdString(inside), "PNG"));
  EXPECT_FALSE(ThumbCache::MayStore(inside));
  const ThumbnailResult result = MakeThumbnailPicture(RequestFor(inside));
  EXPECT_EQ(result.picture.size(), QSize(100, 75));
  EXPECT_TRUE(QImage(QString::fromStdString(CachePathOf(inside))).isNull());
}

TEST(ThumbnailCache, FifosAndFoldersNamedLikeMediaNeverBlockAndGetNoPicture) {
  test::TempDir dir;
  for (const char* name : {"pipe.jpg", "pipe.mp4", "pipe.mp3"}) {
    const std::string path = dir.File(name);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    auto made = std::async(std::launch::async, [&] { return MakeThumbnailPicture(RequestFor(path)); });
    ASSERT_EQ(made.wait_for(std::chrono::seconds(5)), std::future_status::ready) << name;
    const ThumbnailResult result = made.get();
    EXPECT_TRUE(result.picture.isNull()) << name;
  }
  EXPECT_TRUE(MakeThumbnailPicture(RequestFor(dir.File("missing.mp4"))).useShellIcon);
}

TEST(ThumbnailCache, VideoShowsAFrameATenthInAndAudioItsCover) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  test::TempDir dir;
  // Red for the first half second, green after: a frame from a tenth in (1 s) is green.
  const std::string clip = dir.File("clip.avi");
  ASSERT_TRUE(RunShell("ffmpeg -hide_banner -f lavfi -i color=red:s=160x120:d=0.5 -f lavfi -i color=green:s=160x120:d=9.5 "
                  "-f lavfi -i sine=d=10 -filter_complex '[0][1]concat=n=2:v=1:a=0[v]' -map '[v]' -map 2 "
                  "-c:v mpeg4 -c:a libmp3lame -y '" + clip + "'"));
  const ThumbnailResult video = MakeThumbnailPicture(RequestFor(clip));
  ASSERT_FALSE(video.picture.isNull());
  EXPECT_FALSE(video.useShellIcon);
  EXPECT_EQ(video.picture.size(), QSize(100, 75));
  const QColor c = video.picture.pixelColor(50, 37);
  EXPECT_GT(c.green(), 100);
  EXPECT_LT(c.red(), 60);
  EXPECT_FALSE(QImage(QString::fromStdString(CachePathOf(clip))).isNull());
  EXPECT_TRUE(MakeThumbnailPicture(RequestFor(clip)).cached);

  const std::string cover = dir.File("song.mp3");
  ASSERT_TRUE(RunShell("ffmpeg -hide_banner -f lavfi -i sine=d=1 -f lavfi -i color=red:s=64x64:d=1 -map 0 -map 1 "
                  "-frames:v 1 -c:v mjpeg -c:a libmp3lame -id3v2_version 3 -disposition:v attached_pic -y '" + cover + "'"));
  const ThumbnailResult song = MakeThumbnailPicture(RequestFor(cover));
  ASSERT_FALSE(song.picture.isNull());
  EXPECT_EQ(song.picture.size(), QSize(64, 64));
  EXPECT_GT(song.picture.pixelColor(32, 32).red(), 200);

  const std::string plain = dir.File("plain.mp3");
  ASSERT_TRUE(RunShell("ffmpeg -hide_banner -f lavfi -i sine=d=1 -c:a libmp3lame -y '" + plain + "'"));
  const ThumbnailResult bare = MakeThumbnailPicture(RequestFor(plain));
  EXPECT_TRUE(bare.picture.isNull());
  EXPECT_TRUE(bare.useShellIcon);
}

TEST(ThumbnailPool, TheMostWantedRunsFirstAndUnwantedJobsAreDropped) {
  test::TempDir dir;
  std::vector<std::string> files;
  for (int i = 0; i < 40; ++i)
    files.push_back(dir.Write("p" + std::to_string(i) + ".png", Encoded(300, 200, QColor(i * 5, 0, 0), "PNG")));
  std::vector<int> order;
  QObject receiver;
  auto sink = std::make_shared<CThumbnailSink>(&receiver, [] {});
  CThumbnailPool pool(1, size_t(64) << 20);
  auto wants = [&](int from, int to) {
    std::vector<CThumbnailPool::Want> w;
    for (int i = from; i < to; ++i) {
      ThumbnailRequest r = RequestFor(files[static_cast<size_t>(i)]);
      r.useCache = false;
      w.push_back({i, 100 - i, r});  // the last file is the most wanted
    }
    return w;
  };
  pool.Schedule(sink, 1, wants(0, 40));
  // The view moved: only five of them are still wanted.
  const std::vector<int> dropped = pool.Schedule(sink, 1, wants(0, 5));
  EXPECT_GE(dropped.size(), 30u);
  while (pool.Busy() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  for (const ThumbnailDelivery& d : sink->Take()) {
    EXPECT_EQ(d.result.picture.size(), QSize(100, 66));
    order.push_back(d.index);
  }
  // At most the job that had already started, then the five, most wanted first.
  ASSERT_GE(order.size(), 5u);
  ASSERT_LE(order.size(), 6u);
  const std::vector<int> tail(order.end() - 5, order.end());
  EXPECT_EQ(tail, (std::vector<int>{4, 3, 2, 1, 0}));
  if (order.size() == 6) EXPECT_GE(order[0], 5);

  // A detached sink takes nothing more.
  sink->Detach();
  pool.Schedule(sink, 1, wants(10, 12));
  while (pool.Busy() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(sink->Take().empty());
}

TEST(ThumbnailPool, TheMemoryBudgetLetsAnOversizedDecodeRunAlone) {
  CMemoryBudget budget(100);
  budget.Acquire(60);
  auto second = std::async(std::launch::async, [&] {
    budget.Acquire(60);  // waits: 120 > 100
    budget.Release(60);
    return true;
  });
  EXPECT_EQ(second.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  budget.Release(60);
  EXPECT_EQ(second.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  // Larger than the whole budget: runs once nothing else holds any.
  auto huge = std::async(std::launch::async, [&] {
    CMemoryBudget::Hold hold(&budget, 1000);
    return true;
  });
  EXPECT_EQ(huge.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

namespace {

// A JPEG with an EXIF block: its orientation, and an embedded thumbnail when one is given.
std::string WithExif(const std::string& jpeg, int orientation, const std::string& thumb) {
  auto u16 = [](std::string& s, int v) { s += char(v & 0xFF), s += char((v >> 8) & 0xFF); };
  auto u32 = [&](std::string& s, uint32_t v) { u16(s, int(v & 0xFFFF)), u16(s, int(v >> 16)); };
  std::string tiff = "II*";
  tiff += '\0';
  u32(tiff, 8);
  // IFD0: the orientation; then IFD1 with the thumbnail.
  const uint32_t ifd1 = 8 + 2 + 12 + 4;
  u16(tiff, 1);
  u16(tiff, 0x0112), u16(tiff, 3), u32(tiff, 1), u16(tiff, orientation), u16(tiff, 0);
  u32(tiff, thumb.empty() ? 0 : ifd1);
  if (!thumb.empty()) {
    const uint32_t data = ifd1 + 2 + 2 * 12 + 4;
    u16(tiff, 2);
    u16(tiff, 0x0201), u16(tiff, 4), u32(tiff, 1), u32(tiff, data);
    u16(tiff, 0x0202), u16(tiff, 4), u32(tiff, 1), u32(tiff, uint32_t(thumb.size()));
    u32(tiff, 0);
    tiff += thumb;
  }
  const std::string app1 = std::string("Exif\0\0", 6) + tiff;
  std::string segment = "\xff\xe1";
  segment += char((app1.size() + 2) >> 8), segment += char((app1.size() + 2) & 0xFF);
  return jpeg.substr(0, 2) + segment + app1 + jpeg.substr(2);
}

}  // namespace

TEST(ThumbnailCache, PhotosTurnedByTheirOrientationAreShownUpright) {
  test::TempDir dir;
  const std::string photo = Encoded(640, 480, QColor(30, 90, 200), "JPEG");
  struct Row {
    const char* name;
    std::string bytes;
  };
  const Row rows[] = {
      {"decoded.jpg", WithExif(photo, 6, {})},
      {"preview.jpg", WithExif(photo, 6, Encoded(160, 120, QColor(30, 90, 200), "JPEG"))},
  };
  for (const Row& r : rows) {
    const std::string path = dir.Write(r.name, r.bytes);
    for (bool second : {false, true}) {
      const ThumbnailResult result = MakeThumbnailPicture(RequestFor(path));
      EXPECT_EQ(result.cached, second) << r.name;
      EXPECT_EQ(result.width, 480) << r.name;
      EXPECT_EQ(result.height, 640) << r.name;
      EXPECT_EQ(result.picture.size(), QSize(56, 75)) << r.name;
    }
  }
}

TEST(ThumbnailCache, JpegTagsAreReadOnlyFromWholeSegments) {
  const std::string jpeg = WithExif(Encoded(64, 48, Qt::red, "JPEG"), 6, Encoded(16, 12, Qt::red, "JPEG"));
  const size_t sos = jpeg.find("\xff\xda");
  ASSERT_NE(sos, std::string::npos);
  const auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
  int orientation = 0;
  std::string icc;
  for (size_t n = 0; n < sos + 4; ++n) {
    // Cut anywhere before the image data: refused, so that more of the file is read.
    EXPECT_FALSE(Imaging::ReadJpegTags(data, n, orientation, icc)) << n;
  }
  ASSERT_TRUE(Imaging::ReadJpegTags(data, jpeg.size(), orientation, icc));
  EXPECT_EQ(orientation, 6);
  EXPECT_TRUE(icc.empty());
}
