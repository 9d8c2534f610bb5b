#include "platform/shell/ShellNamespace.h"

#include <dirent.h>
#include <mntent.h>
#include <sys/stat.h>

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <QStorageInfo>
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <mutex>
#include <numeric>

#include "platform/codepage/CodePage.h"
#include "platform/fileio/RegularFile.h"
#include "platform/fileio/UserFolders.h"
#include "resources/Strings.h"

namespace Shell {

namespace {

const std::string kEmpty;

QCollator MakeCollator() {
  // The C locale collates by code point, without natural numbers: use the neutral order.
  QLocale locale;
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
  QCollator c(locale);
  c.setNumericMode(true);
  c.setCaseSensitivity(Qt::CaseInsensitive);
  return c;
}

// Kept for the program's lifetime; created on first use on the user-interface thread.
QCollator& NameCollator() {
  static QCollator collator = MakeCollator();
  return collator;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The mount points of the system, in mount order, each once.
std::vector<std::string> MountPoints() {
  std::vector<std::string> points;
  FILE* mounts = ::setmntent("/proc/self/mounts", "r");
  if (!mounts) return points;
  while (const mntent* m = ::getmntent(mounts)) {
    std::string dir = m->mnt_dir;
    if (std::find(points.begin(), points.end(), dir) == points.end()) points.push_back(std::move(dir));
  }
  ::endmntent(mounts);
  return points;
}

// "$HOME/Desktop" or "/abs/path" as user-dirs.dirs writes them.
std::optional<std::string> ExpandUserDir(std::string value, const std::string& home) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
  else if (value.empty() || value[0] != '/') return std::nullopt;
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  return value;
}

}  // namespace

const std::string& ShellId::FileSystemPath() const { return kind == FileSystem ? path : kEmpty; }

bool ShellId::RemoveLast() {
  switch (kind) {
    case Desktop: return false;
    case Computer: kind = Desktop; return true;
    case FileSystem: {
      if (path == "/") {
        kind = Computer;
        path.clear();
        return true;
      }
      const size_t slash = CodePage::FindLastChar(path, '/');
      if (slash == std::string::npos) {
        kind = Computer;
        path.clear();
      } else {
        path.resize(slash == 0 ? 1 : slash);
      }
      return true;
    }
  }
  return false;
}

std::optional<std::string> NormalizePath(const std::string& path) {
  if (path.empty() || path[0] != '/') return std::nullopt;
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::optional<ShellId> ParseDisplayName(const std::string& path) {
  std::optional<std::string> clean = NormalizePath(path);
  if (!clean) return std::nullopt;
  struct stat st {};
  if (::lstat(clean->c_str(), &st) != 0) return std::nullopt;
  return ShellId::ForPath(std::move(*clean));
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string HomeDirectory() {
  std::string h = HomeFolder();
  if (h.empty()) h = "/";
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  return h;
}

std::string DesktopDirectory() {
  const std::string home = HomeDirectory();
  const std::string config = XdgBaseFolder("XDG_CONFIG_HOME", "/.config");
  std::string text;
  constexpr long long kMaxUserDirsBytes = 1 << 20;
  if (!config.empty()) ReadRegularFile(config + "/user-dirs.dirs", text, kMaxUserDirsBytes);
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    const std::string key = "XDG_DESKTOP_DIR=";
    if (line.compare(start, key.size(), key) != 0) continue;
    if (auto dir = ExpandUserDir(line.substr(start + key.size()), home)) return *dir;
  }
  if (const char* env = std::getenv("XDG_DESKTOP_DIR"); env && *env)
    if (auto dir = ExpandUserDir(env, home)) return *dir;
  return JoinPath(home, "Desktop");
}

std::string DesktopDisplayName(bool japanese) { return LoadResString(IDS_DESKTOP, japanese); }
std::string ComputerDisplayName(bool japanese) { return LoadResString(IDS_COMPUTER, japanese); }
std::string HomeDisplayName(bool japanese) { return LoadResString(IDS_HOME, japanese); }
std::string RootDisplayName(bool japanese) { return LoadResString(IDS_FILE_SYSTEM, japanese); }

uint32_t ReadAttributes(const std::string& path, const std::string& name, unsigned char dtype) {
  uint32_t attributes = 0;
  if (!name.empty() && name[0] == '.') attributes |= SFGAO_GHOSTED;
  if (dtype == DT_DIR) return attributes | SFGAO_FOLDER;
  if (dtype != DT_UNKNOWN && dtype != DT_LNK) return attributes;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return attributes;
  if (S_ISDIR(st.st_mode)) return attributes | SFGAO_FOLDER;
  if (!S_ISLNK(st.st_mode)) return attributes;
  attributes |= SFGAO_LINK;
  if (IsDirectory(path)) attributes |= SFGAO_FOLDER;
  return attributes;
}

bool ShouldShowVolume(const std::string& root, const std::string& home) {
  if (root == "/" || root.empty()) return false;
  for (const char* prefix : {"/media/", "/run/media/", "/mnt/"})
    if (root.rfind(prefix, 0) == 0) return true;
  if (!home.empty() && home != "/" && root.rfind(home + "/", 0) == 0)
    return root.find("/.", home.size()) == std::string::npos;
  return false;
}

// ---------------------------------------------------------------- folders

ShellFolder::ShellFolder(ShellId id, std::string desktopDir) : m_id(std::move(id)), m_strDesktopDir(std::move(desktopDir)) {}

std::shared_ptr<ShellFolder> ShellFolder::Desktop() {
  static std::mutex guard;
  static std::weak_ptr<ShellFolder> g_pDesktopFolder;
  std::lock_guard<std::mutex> lock(guard);
  std::shared_ptr<ShellFolder> desktop = g_pDesktopFolder.lock();
  if (!desktop) {
    desktop = std::make_shared<ShellFolder>(ShellId{}, DesktopDirectory());
    g_pDesktopFolder = desktop;
  }
  return desktop;
}

ShellEntry ShellFolder::RootEntry(bool japanese) const {
  return ShellEntry{ShellId{}, DesktopDisplayName(japanese), SFGAO_FOLDER, 0};
}

std::shared_ptr<ShellFolder> ShellFolder::BindToFolder(const ShellId& id) const {
  if (id.kind == ShellId::Desktop) {
    if (m_id.IsDesktop()) return std::const_pointer_cast<ShellFolder>(shared_from_this());
    return std::make_shared<ShellFolder>(ShellId{}, DesktopDirectory());
  }
  if (id.kind == ShellId::Computer) return std::make_shared<ShellFolder>(id);
  if (!IsDirectory(id.path)) return nullptr;
  return std::make_shared<ShellFolder>(id);
}

bool ShellFolder::EnumObjects(std::vector<ShellEntry>& out, bool japanese) const {
  switch (m_id.kind) {
    case ShellId::Desktop: {
      out.push_back({ShellId{ShellId::Computer, {}}, ComputerDisplayName(japanese), SFGAO_FOLDER, 0});
      const std::string home = HomeDirectory();
      if (IsDirectory(home)) out.push_back({ShellId::ForPath(home), HomeDisplayName(japanese), SFGAO_FOLDER, 1, ShellEntry::HomeFolder});
      const size_t first = out.size();
      ShellFolder(ShellId::ForPath(m_strDesktopDir)).EnumObjects(out, japanese);
      for (size_t i = first; i < out.size(); ++i) out[i].rank = 2;
      return true;
    }
    case ShellId::Computer: {
      out.push_back({ShellId::ForPath("/"), RootDisplayName(japanese), SFGAO_FOLDER, 0, ShellEntry::FileSystemRoot});
      const std::string home = HomeDirectory();
      // Only the mounts a user would look for are asked about, so the system's own (and a
      // network share elsewhere that no longer answers) are never touched.
      for (const std::string& root : MountPoints()) {
        if (!ShouldShowVolume(root, home)) continue;
        const QStorageInfo volume(QFile::decodeName(root.c_str()));
        if (!volume.isValid() || !volume.isReady()) continue;
        std::string name = CodePage::FromQString(volume.displayName());
        if (name.empty()) name = root;
        out.push_back({ShellId::ForPath(root), name, SFGAO_FOLDER, 1, ShellEntry::Volume});
      }
      return true;
    }
    case ShellId::FileSystem: {
      DIR* dir = ::opendir(m_id.path.c_str());
      if (!dir) return false;
      while (const dirent* e = ::readdir(dir)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        ShellEntry entry;
        entry.name = n;
        entry.id = ShellId::ForPath(JoinPath(m_id.path, entry.name));
        entry.attributes = ReadAttributes(entry.id.path, entry.name, e->d_type);
        out.push_back(std::move(entry));
      }
      ::closedir(dir);
      return true;
    }
  }
  return false;
}

namespace {

// The folder's grouping comes before the names: its rank, then folders before files.
int CompareGroups(const ShellEntry& a, const ShellEntry& b) {
  if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
  if (a.IsFolder() != b.IsFolder()) return a.IsFolder() ? -1 : 1;
  return 0;
}

// Names the collator calls equal ("a" and "A") still get a stable order.
int CompareBytes(const ShellEntry& a, const ShellEntry& b) { return a.name.compare(b.name); }

}  // namespace

int ShellFolder::CompareIDs(const ShellEntry& a, const ShellEntry& b) const {
  if (const int g = CompareGroups(a, b)) return g;
  if (const int c = NameCollator().compare(CodePage::ToQString(a.name), CodePage::ToQString(b.name))) return c;
  return CompareBytes(a, b);
}

void ShellFolder::SortEntries(std::vector<ShellEntry>& entries) const {
  std::vector<QCollatorSortKey> keys;
  keys.reserve(entries.size());
  QCollator& collator = NameCollator();
  for (const ShellEntry& e : entries) keys.push_back(collator.sortKey(CodePage::ToQString(e.name)));
  std::vector<size_t> order(entries.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t i, size_t j) {
    if (const int g = CompareGroups(entries[i], entries[j])) return g < 0;
    if (const int c = keys[i].compare(keys[j])) return c < 0;
    return CompareBytes(entries[i], entries[j]) < 0;
  });
  std::vector<ShellEntry> sorted;
  sorted.reserve(entries.size());
  for (size_t i : order) sorted.push_back(std::move(entries[i]));
  entries = std::move(sorted);
}

}  // namespace Shell
