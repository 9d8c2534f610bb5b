#include "platform/thumbcache/ThumbnailCache.h"

#include <QBuffer>
#include <QByteArray>
#include <QCryptographicHash>
#include <QImageReader>
#include <QImageWriter>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fileio/AtomicFile.h"
#include "platform/fileio/RegularFile.h"
#include "platform/fileio/UserFolders.h"

namespace ThumbCache {
namespace {

constexpr const char* FAIL_FOLDER = "fail/quorvin-" QUORVIN_VERSION;
constexpr const char* SOFTWARE = "Quorvin " QUORVIN_VERSION;
// A cached thumbnail is at most 1024 pixels a side; anything much larger is not one of ours.
constexpr qint64 MAX_CACHE_FILE_BYTES = 16 << 20;
constexpr int MAX_CACHE_SIDE = 2048;

const char* FolderName(int flavour) {
  switch (flavour) {
    case 128: return "normal";
    case 256: return "large";
    case 512: return "x-large";
    case 1024: return "xx-large";
    default: return nullptr;
  }
}

std::string Md5Name(const std::string& uri) {
  return QCryptographicHash::hash(QByteArray::fromStdString(uri), QCryptographicHash::Md5).toHex().toStdString() +
         ".png";
}

// Reads a small regular file; FIFOs, devices and oversized files are refused without blocking.
bool ReadSmallFile(const std::string& path, QByteArray& out) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size <= 0 || st.st_size > MAX_CACHE_FILE_BYTES) {
    ::close(fd);
    return false;
  }
  out.resize(qsizetype(st.st_size));
  qsizetype done = 0;
  while (done < out.size()) {
    const ssize_t n = ::read(fd, out.data() + done, size_t(out.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  ::close(fd);
  out.resize(done);
  return done > 0;
}

// Makes each missing folder of the path with mode 0700; folders that exist are left as they are.
bool MakeFolders(const std::string& folder) {
  std::string part;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = folder.find('/', pos + 1);
    part = folder.substr(0, pos);
    if (part.empty()) continue;
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Writes the bytes beside the target under a temporary name (mode 0600) and renames it over
// the target, so a reader sees either no thumbnail or a whole one.
bool WriteReplacing(const std::string& target, const QByteArray& bytes) {
  const size_t slash = target.rfind('/');
  if (slash == std::string::npos || !MakeFolders(target.substr(0, slash))) return false;
  std::string temp;
  const int fd = OpenTempBeside(target, temp);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0;
  for (qsizetype done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += n;
  }
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// The keys of a cached PNG against the file's stamp.
bool KeysMatch(const QImage& image, const FileStamp& stamp) {
  if (image.text(QStringLiteral("Thumb::URI")).toStdString() != stamp.uri) return false;
  bool ok = false;
  const double mtime = image.text(QStringLiteral("Thumb::MTime")).toDouble(&ok);
  if (!ok || !std::isfinite(mtime) || static_cast<long long>(std::floor(mtime)) != stamp.mtime) return false;
  const QString size = image.text(QStringLiteral("Thumb::Size"));
  if (!size.isEmpty() && size.toLongLong(&ok) != stamp.size) return false;
  return true;
}

QImage ReadPng(const std::string& path) {
  QByteArray bytes;
  if (!ReadSmallFile(path, bytes)) return {};
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > MAX_CACHE_SIDE || size.height() > MAX_CACHE_SIDE) return {};
  QImage image;
  if (!reader.read(&image)) return {};
  return image;
}

QByteArray EncodePng(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) return {};
  return bytes;
}

void SetKeys(QImage& image, const FileStamp& stamp) {
  image.setText(QStringLiteral("Thumb::URI"), QString::fromStdString(stamp.uri));
  image.setText(QStringLiteral("Thumb::MTime"), QString::number(stamp.mtime));
  image.setText(QStringLiteral("Thumb::Size"), QString::number(stamp.size));
  image.setText(QStringLiteral("Software"), QString::fromLatin1(SOFTWARE));
}

bool IsUnder(const std::string& path, const std::string& folder) {
  return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

}  // namespace

bool StampFile(const std::string& path, FileStamp& stamp) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  stamp.uri = FileUri(path);
  stamp.mtime = static_cast<long long>(st.st_mtim.tv_sec);
  stamp.size = static_cast<long long>(st.st_size);
  return !stamp.uri.empty();
}

std::string FileUri(const std::string& path) {
  if (path.empty() || path[0] != '/') return {};
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) return {};
  std::string result(uri);
  g_free(uri);
  return result;
}

std::string CacheRoot() {
  const std::string cache = XdgBaseFolder("XDG_CACHE_HOME", "/.cache");
  return cache.empty() ? std::string() : cache + "/thumbnails";
}

int FlavourFor(int boxSide) {
  for (int flavour : {128, 256, 512}) {
    if (boxSide <= flavour) return flavour;
  }
  return 1024;
}

std::string ThumbnailPath(const std::string& uri, int flavour) {
  const char* folder = FolderName(flavour);
  const std::string root = CacheRoot();
  if (!folder || root.empty() || uri.empty()) return {};
  return root + "/" + folder + "/" + Md5Name(uri);
}

QImage Lookup(const FileStamp& stamp, int flavour, QSize* original) {
  for (int f = FlavourFor(flavour); f <= 1024; f *= 2) {
    const std::string path = ThumbnailPath(stamp.uri, f);
    if (path.empty()) return {};
    QImage image = ReadPng(path);
    if (image.isNull() || !KeysMatch(image, stamp)) continue;
    if (original) {
      bool okW = false, okH = false;
      const int w = image.text(QStringLiteral("Thumb::Image::Width")).toInt(&okW);
      const int h = image.text(QStringLiteral("Thumb::Image::Height")).toInt(&okH);
      *original = okW && okH && w > 0 && h > 0 ? QSize(w, h) : QSize();
    }
    return image;
  }
  return {};
}

bool MayStore(const std::string& path) {
  const std::string root = CacheRoot();
  if (root.empty()) return false;
  if (IsUnder(path, root)) return false;
  // The cache reached through a link or another spelling of its path is still the cache.
  char* real = ::realpath(path.c_str(), nullptr);
  char* realRoot = ::realpath(root.c_str(), nullptr);
  const bool inside = real && realRoot && IsUnder(real, realRoot);
  std::free(real);
  std::free(realRoot);
  return !inside;
}

bool Store(const FileStamp& stamp, int flavour, const QImage& picture, const std::string& mimeType, QSize original) {
  const std::string path = ThumbnailPath(stamp.uri, flavour);
  if (path.empty() || picture.isNull()) return false;
  QImage image = picture.width() > flavour || picture.height() > flavour
                     ? picture.scaled(flavour, flavour, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                     : picture;
  SetKeys(image, stamp);
  if (!mimeType.empty()) image.setText(QStringLiteral("Thumb::Mimetype"), QString::fromStdString(mimeType));
  if (original.isValid()) {
    image.setText(QStringLiteral("Thumb::Image::Width"), QString::number(original.width()));
    image.setText(QStringLiteral("Thumb::Image::Height"), QString::number(original.height()));
  }
  const QByteArray bytes = EncodePng(image);
  return !bytes.isEmpty() && WriteReplacing(path, bytes);
}

bool HasFailed(const FileStamp& stamp) {
  const std::string root = CacheRoot();
  if (root.empty() || stamp.uri.empty()) return false;
  const QImage image = ReadPng(root + "/" + FAIL_FOLDER + "/" + Md5Name(stamp.uri));
  return !image.isNull() && KeysMatch(image, stamp);
}

bool RecordFailure(const FileStamp& stamp) {
  const std::string root = CacheRoot();
  if (root.empty() || stamp.uri.empty()) return false;
  QImage image(1, 1, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  SetKeys(image, stamp);
  const QByteArray bytes = EncodePng(image);
  return !bytes.isEmpty() && WriteReplacing(root + "/" + FAIL_FOLDER + "/" + Md5Name(stamp.uri), bytes);
}

}  // namespace ThumbCache
