#include "platform/associations/Associations.h"

#include <QMimeDatabase>
#include <algorithm>
#include <dirent.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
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

constexpr const char* ENTRY_ID = "quorvin-open-with.desktop";
// Earlier versions wrote one entry per type, named this prefix and the type.
constexpr const char* EARLIER_ENTRY_PREFIX = "quorvin-open-";

bool IsOurEntryId(const std::string& id) {
  return id.rfind(EARLIER_ENTRY_PREFIX, 0) == 0 && id.size() > 8 && id.compare(id.size() - 8, 8, ".desktop") == 0;
}

// The ":"-separated items of an environment variable (or of the fallback when it is unset).
std::vector<std::string> ListVariable(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  return SplitList(value && value[0] ? value : fallback, ':');
}

std::vector<std::string> FolderList(const char* variable, const char* fallback) {
  std::vector<std::string> folders;
  for (std::string folder : ListVariable(variable, fallback)) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder[0] == '/') folders.push_back(folder);
  }
  return folders;
}

// Every mimeapps.list the desktop reads, in its order of precedence.
std::vector<std::string> AllMimeAppsLists() {
  std::vector<std::string> folders;
  if (!ConfigHome().empty()) folders.push_back(ConfigHome());
  for (const std::string& f : FolderList("XDG_CONFIG_DIRS", "/etc/xdg")) folders.push_back(f);
  if (!ApplicationsFolder().empty()) folders.push_back(ApplicationsFolder());
  for (const std::string& f : FolderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share")) folders.push_back(f + "/applications");
  // Desktop-specific lists ("gnome-mimeapps.list") come before the plain one of a folder.
  std::vector<std::string> prefixes;
  for (std::string name : ListVariable("XDG_CURRENT_DESKTOP", "")) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    prefixes.push_back(name + "-");
  }
  prefixes.push_back("");
  std::vector<std::string> lists;
  for (const std::string& folder : folders)
    for (const std::string& prefix : prefixes) lists.push_back(folder + "/" + prefix + "mimeapps.list");
  return lists;
}

bool IsInstalled(const std::string& id) {
  GDesktopAppInfo* info = g_desktop_app_info_new(id.c_str());
  if (!info) return false;
  g_object_unref(info);
  return true;
}

// True when some mimeapps.list names an installed default for exactly this type: that one
// stays the default whatever else offers the type.
bool HasExplicitDefault(const std::string& mimeType) {
  for (const std::string& path : AllMimeAppsLists()) {
    std::string bytes;
    CMimeAppsList list;
    if (ReadBytes(path, bytes) != ASSOC_OK || !list.Parse(bytes)) continue;
    for (const std::string& id : list.List(DEFAULT_APPLICATIONS, mimeType))
      if (IsInstalled(id)) return true;
  }
  return false;
}

// The application the type opens with when our entry is left out of the count.
std::string DefaultWithoutUs(const std::string& mimeType) {
  std::string found;
  GList* all = g_app_info_get_all_for_type(mimeType.c_str());
  for (GList* item = all; item && found.empty(); item = item->next) {
    const char* id = g_app_info_get_id(G_APP_INFO(item->data));
    if (id && !IsOurEntryId(id)) found = id;
  }
  g_list_free_full(all, g_object_unref);
  return found;
}

// Makes sure adding our entry leaves the type's default where it is. Without a default of
// its own the desktop takes the first application added for the type, which would be ours:
// so the application the type opens with until now is added first, ahead of ours. (A line
// under [Default Applications] would do the same for the desktop's own lookup, but would
// change what other tools, which never look at parent types, report as the default.)
// False when nothing changed.
bool KeepDefault(CMimeAppsList& list, const std::string& mimeType) {
  // A default the user set for the type is theirs to keep or mend.
  if (!list.List(DEFAULT_APPLICATIONS, mimeType).empty() || HasExplicitDefault(mimeType)) return false;
  for (const std::string& id : list.List(ADDED_ASSOCIATIONS, mimeType))
    if (!IsOurEntryId(id) && IsInstalled(id)) return false;
  const std::string current = DefaultWithoutUs(mimeType);
  return !current.empty() && list.Add(ADDED_ASSOCIATIONS, mimeType, current);
}

// Our entry as it stands: its bytes, ASSOC_NOT_FOUND when there is none.
long ReadEntry(std::string& text) { return ReadBytes(OpenWithEntryPath(), text); }

// Writes the entry with the program (a new file, or one whose program changed).
long WriteEntry(const std::string& programPath) {
  const std::string entry = BuildDesktopEntry(programPath);
  if (entry.empty()) return ASSOC_INVALID_DATA;
  std::string current;
  if (ReadEntry(current) == ASSOC_OK && current == entry) return ASSOC_OK;
  if (const long made = MakeFolders(ApplicationsFolder()); made != ASSOC_OK) return made;
  return WriteAtomically(OpenWithEntryPath(), entry);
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

std::string OpenWithEntryId() { return ENTRY_ID; }

std::string OpenWithEntryPath() {
  const std::string folder = ApplicationsFolder();
  return folder.empty() ? folder : folder + "/" + ENTRY_ID;
}

std::string MimeAppsListPath() {
  const std::string folder = ConfigHome();
  return folder.empty() ? folder : folder + "/mimeapps.list";
}

long AddOpenWith(const std::string& mimeType, const std::string& programPath) {
  if (mimeType.empty() || !HaveFolders()) return ASSOC_NOT_FOUND;
  if (BuildDesktopEntry(programPath).empty()) return ASSOC_INVALID_DATA;
  CMimeAppsList list;
  if (const long loaded = LoadList(list); loaded != ASSOC_OK) return loaded;
  const bool existed = FileExists(OpenWithEntryPath());
  if (const long written = WriteEntry(programPath); written != ASSOC_OK) return written;
  const std::string id = OpenWithEntryId();
  // The user took Quorvin off the type's list in the file manager: that stays so.
  if (list.Contains(ADDED_ASSOCIATIONS, mimeType, id) || list.Contains(REMOVED_ASSOCIATIONS, mimeType, id)) return ASSOC_OK;
  KeepDefault(list, mimeType);
  list.Add(ADDED_ASSOCIATIONS, mimeType, id);
  const long saved = SaveList(list);
  if (saved != ASSOC_OK && !existed) ::unlink(OpenWithEntryPath().c_str());
  return saved;
}

long RemoveOpenWith(const std::string& mimeType) {
  if (mimeType.empty() || !HaveFolders()) return ASSOC_NOT_FOUND;
  CMimeAppsList list;
  if (const long loaded = LoadList(list); loaded != ASSOC_OK) return loaded;
  const std::string id = OpenWithEntryId();
  if (!list.Remove(ADDED_ASSOCIATIONS, mimeType, id)) return ASSOC_NOT_FOUND;
  if (const long saved = SaveList(list); saved != ASSOC_OK) return saved;
  // The last type gone, the entry goes too.
  if (!list.ListsAnywhere(ADDED_ASSOCIATIONS, id) && ::unlink(OpenWithEntryPath().c_str()) != 0 && errno != ENOENT)
    return FromErrno(errno);
  return ASSOC_OK;
}

bool HasOpenWith(const std::string& mimeType) {
  CMimeAppsList list;
  return !mimeType.empty() && HaveFolders() && FileExists(OpenWithEntryPath()) && LoadList(list) == ASSOC_OK &&
         list.Contains(ADDED_ASSOCIATIONS, mimeType, OpenWithEntryId());
}

std::string OpenWithCommand() {
  std::string text;
  if (!HaveFolders() || ReadEntry(text) != ASSOC_OK) return {};
  return ReadExecLine(text);
}

long SetOpenWithProgram(const std::string& programPath) {
  if (!HaveFolders() || !FileExists(OpenWithEntryPath())) return ASSOC_NOT_FOUND;
  return WriteEntry(programPath);
}

std::vector<std::string> RemoveEarlierEntries() {
  std::vector<std::string> types;
  const std::string folder = ApplicationsFolder();
  if (folder.empty()) return types;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return types;
  std::vector<std::string> ids;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != ENTRY_ID && IsOurEntryId(name)) ids.push_back(name);
  }
  ::closedir(dir);
  if (ids.empty()) return types;
  CMimeAppsList list;
  const bool listOk = LoadList(list) == ASSOC_OK;
  bool changed = false;
  for (const std::string& id : ids) {
    std::string text;
    // Only files that are plainly ours: hidden entries that say what they are for.
    if (ReadBytes(folder + "/" + id, text) != ASSOC_OK || text.find("\nComment=Open with Quorvin\n") == std::string::npos ||
        text.find("\nNoDisplay=true\n") == std::string::npos)
      continue;
    for (const std::string& type : ReadMimeTypes(text)) {
      if (listOk) changed = list.Remove(ADDED_ASSOCIATIONS, type, id) || changed;
      types.push_back(type);
    }
    ::unlink((folder + "/" + id).c_str());
  }
  if (changed) SaveList(list);
  return types;
}

std::string DefaultApplication(const std::string& mimeType) {
  GAppInfo* info = g_app_info_get_default_for_type(mimeType.c_str(), FALSE);
  if (!info) return {};
  const char* id = g_app_info_get_id(info);
  std::string result = id ? id : "";
  g_object_unref(info);
  return result;
}

}  // namespace Associations
