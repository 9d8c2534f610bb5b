#include "platform/associations/Associations.h"

#include <QMimeDatabase>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fileio/AtomicFile.h"
#include "platform/fileio/RegularFile.h"
#include "platform/fileio/UserFolders.h"
#include "platform/associations/DesktopEntry.h"
#include "platform/associations/MimeAppsList.h"

namespace Associations {

namespace {

long FromErrno(int err) {
  switch (err) {
    case 0: return ASSOC_OK;
    case ENOENT:
    case ENOTDIR: return ASSOC_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ASSOC_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT: return ASSOC_DISK_FULL;
    default: return ASSOC_WRITE_FAULT;
  }
}

std::string ConfigHome() { return XdgBaseFolder("XDG_CONFIG_HOME", "/.config"); }
std::string ApplicationsFolder() {
  const std::string data = XdgBaseFolder("XDG_DATA_HOME", "/.local/share");
  return data.empty() ? data : data + "/applications";
}

// Creates the folder and its missing parents (new ones private, as the base folders want).
long MakeFolders(const std::string& folder) {
  for (size_t pos = 1; pos <= folder.size(); ++pos) {
    if (pos < folder.size() && folder[pos] != '/') continue;
    const std::string part = folder.substr(0, pos);
    struct stat st {};
    if (::stat(part.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return ASSOC_WRITE_FAULT;
      continue;
    }
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return FromErrno(errno);
  }
  return ASSOC_OK;
}

// The file's bytes; ASSOC_NOT_FOUND when it does not exist. Only a regular file is read.
long ReadBytes(const std::string& path, std::string& out) {
  constexpr long long kMaxListBytes = 16LL << 20;
  return ReadRegularFile(path, out, kMaxListBytes) ? ASSOC_OK : FromErrno(errno);
}

long WriteAtomically(const std::string& path, const std::string& bytes) {
  return FromErrno(WriteFileAtomically(path, bytes));
}

// The list as it stands, ready to edit; ASSOC_INVALID_DATA when it is damaged.
long LoadList(CMimeAppsList& list) {
  std::string bytes;
  const long read = ReadBytes(MimeAppsListPath(), bytes);
  if (read != ASSOC_OK && read != ASSOC_NOT_FOUND) return read;
  return list.Parse(bytes) ? ASSOC_OK : ASSOC_INVALID_DATA;
}

long SaveList(const CMimeAppsList& list) {
  if (const long made = MakeFolders(ConfigHome()); made != ASSOC_OK) return made;
  return WriteAtomically(MimeAppsListPath(), list.Text());
}

bool HaveFolders() { return !ConfigHome().empty() && !ApplicationsFolder().empty(); }

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string MimeTypeForExtension(const std::string& extension) {
  if (extension.empty()) return {};
  static const QMimeDatabase db;
  const QMimeType type =
      db.mimeTypeForFile(QString::fromUtf8("a.") + QString::fromUtf8(extension), QMimeDatabase::MatchExtension);
  if (!type.isValid() || type.isDefault()) return {};
  return type.name().toStdString();
}

std::string DesktopEntryId(const std::string& mimeType) {
  // "image/svg+xml" -> "quorvin-open-image-svg_2Bxml.desktop": a file name the desktop
  // accepts as an id; every other byte is written as _ and two hex digits.
  static const char hex[] = "0123456789ABCDEF";
  std::string id = "quorvin-open-";
  for (unsigned char c : mimeType) {
    if (c == '/') id += '-';
    else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-') id += static_cast<char>(c);
    else {
      id += '_';
      id += hex[c >> 4];
      id += hex[c & 15];
    }
  }
  return id + ".desktop";
}

std::string DesktopEntryPath(const std::string& mimeType) {
  const std::string folder = ApplicationsFolder();
  return folder.empty() ? folder : folder + "/" + DesktopEntryId(mimeType);
}

std::string MimeAppsListPath() {
  const std::string folder = ConfigHome();
  return folder.empty() ? folder : folder + "/mimeapps.list";
}

long AddOpenWith(const std::string& mimeType, const std::string& programPath) {
  if (mimeType.empty() || !HaveFolders()) return ASSOC_NOT_FOUND;
  const std::string entry = BuildDesktopEntry(mimeType, programPath);
  if (entry.empty()) return ASSOC_INVALID_DATA;
  CMimeAppsList list;
  if (const long loaded = LoadList(list); loaded != ASSOC_OK) return loaded;

  const std::string path = DesktopEntryPath(mimeType);
  const bool existed = FileExists(path);
  std::string current;
  // The same entry again (a second extension of the type) is left as it is.
  if (!existed || ReadBytes(path, current) != ASSOC_OK || current != entry) {
    if (const long made = MakeFolders(ApplicationsFolder()); made != ASSOC_OK) return made;
    if (const long written = WriteAtomically(path, entry); written != ASSOC_OK) return written;
  }

  const std::string id = DesktopEntryId(mimeType);
  bool changed = list.Add(ADDED_ASSOCIATIONS, mimeType, id);
  // An earlier removal of our own entry would hide it again.
  changed = list.Remove(REMOVED_ASSOCIATIONS, mimeType, id) || changed;
  if (!changed) return ASSOC_OK;
  const long saved = SaveList(list);
  if (saved != ASSOC_OK && !existed) ::unlink(path.c_str());
  return saved;
}

long RemoveOpenWith(const std::string& mimeType) {
  if (mimeType.empty() || !HaveFolders()) return ASSOC_NOT_FOUND;
  const std::string path = DesktopEntryPath(mimeType);
  CMimeAppsList list;
  const long loaded = LoadList(list);
  const bool listed = loaded == ASSOC_OK && list.Remove(ADDED_ASSOCIATIONS, mimeType, DesktopEntryId(mimeType));
  const bool existed = FileExists(path);
  if (!listed && !existed) return loaded != ASSOC_OK ? loaded : ASSOC_NOT_FOUND;
  if (listed)
    if (const long saved = SaveList(list); saved != ASSOC_OK) return saved;
  // The entry itself goes even when the list is damaged: without it the type has no
  // "Open with Quorvin", whatever the list says.
  if (existed && ::unlink(path.c_str()) != 0) return FromErrno(errno);
  return loaded;
}

bool HasOpenWith(const std::string& mimeType) {
  CMimeAppsList list;
  return !mimeType.empty() && HaveFolders() && FileExists(DesktopEntryPath(mimeType)) && LoadList(list) == ASSOC_OK &&
         list.Contains(ADDED_ASSOCIATIONS, mimeType, DesktopEntryId(mimeType));
}

std::string OpenWithCommand(const std::string& mimeType) {
  std::string text;
  if (mimeType.empty() || ReadBytes(DesktopEntryPath(mimeType), text) != ASSOC_OK) return {};
  return ReadExecLine(text);
}

}  // namespace Associations
