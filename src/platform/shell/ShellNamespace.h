#pragma once
// The desktop's namespace over the file system: a virtual "Desktop" root holding a
// virtual "Computer" (the file system root and the mounted volumes), the home folder and
// the entries of the desktop directory. Paths are the file system's bytes; "/" separates.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Shell {

// Attribute bits of an entry.
enum : uint32_t {
  SFGAO_FOLDER = 0x1,   // lists children (a directory, or a link to one)
  SFGAO_LINK = 0x2,     // a symbolic link
  SFGAO_GHOSTED = 0x4,  // hidden: drawn dimmed
  SFGAO_SHARE = 0x8,    // shared with others (never reported here)
};

// Where an entry sits in the namespace. The Desktop is the empty list; a parsed path hangs
// under Computer, so dropping its last element walks up to "/", Computer and the Desktop.
struct ShellId {
  enum Kind : uint8_t { Desktop, Computer, FileSystem };
  Kind kind = Desktop;
  std::string path;  // FileSystem only

  static ShellId ForPath(std::string p) { return {FileSystem, std::move(p)}; }
  bool IsDesktop() const { return kind == Desktop; }
  // The file-system path; empty for the virtual entries.
  const std::string& FileSystemPath() const;
  // Drops the last element; false when nothing is left to drop (the Desktop).
  bool RemoveLast();
  bool operator==(const ShellId& other) const { return kind == other.kind && path == other.path; }
};

// One entry as its folder lists it.
struct ShellEntry {
  ShellId id;
  std::string name;         // the in-folder display name (bytes)
  uint32_t attributes = 0;  // SFGAO_*
  uint8_t rank = 0;         // the folder's own grouping, before folders-first and names
  enum Role : uint8_t { Plain, HomeFolder, FileSystemRoot, Volume };
  Role role = Plain;        // what a virtual folder's entry stands for
  bool IsFolder() const { return attributes & SFGAO_FOLDER; }
};

// An absolute, clean form of a path ("//a/b/" -> "/a/b"); nullopt for a relative or empty one.
std::optional<std::string> NormalizePath(const std::string& path);
// The identifier of an existing path; nullopt when the path is not absolute or does not exist.
std::optional<ShellId> ParseDisplayName(const std::string& path);
std::string JoinPath(const std::string& folder, const std::string& name);

// The desktop directory: XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else the
// variable itself, else ~/Desktop.
std::string DesktopDirectory();
std::string HomeDirectory();

// True for a mount point a user would look for under Computer: removable media, network
// shares and the like under /media, /run/media, /mnt or the home folder; never "/" itself.
bool ShouldShowVolume(const std::string& root, const std::string& home);

// The display names of the virtual entries, in the active language.
std::string DesktopDisplayName(bool japanese);
std::string ComputerDisplayName(bool japanese);
std::string HomeDisplayName(bool japanese);
std::string RootDisplayName(bool japanese);

// A folder of the namespace. Folders are shared: every entry listed from a folder holds it.
class ShellFolder : public std::enable_shared_from_this<ShellFolder> {
public:
  explicit ShellFolder(ShellId id, std::string desktopDir = {});

  // The root folder, shared process-wide while anyone holds it.
  static std::shared_ptr<ShellFolder> Desktop();

  const ShellId& Id() const { return m_id; }
  // The entry that stands for the Desktop itself, as the tree's root.
  ShellEntry RootEntry(bool japanese) const;
  // The folder of an entry; nullptr for an entry that cannot hold children.
  std::shared_ptr<ShellFolder> BindToFolder(const ShellId& id) const;
  // Lists folders, files and hidden entries in the order the system gives them. False when
  // the folder cannot be read (no rights, gone, not a folder).
  bool EnumObjects(std::vector<ShellEntry>& out, bool japanese = false) const;
  // The folder's own order: rank, folders before files, then natural locale-aware names.
  int CompareIDs(const ShellEntry& a, const ShellEntry& b) const;
  // Sorts entries in CompareIDs order, collating each name once.
  void SortEntries(std::vector<ShellEntry>& entries) const;

private:
  ShellId m_id;
  std::string m_strDesktopDir;
};

// Attributes of a listed name: the d_type hint of readdir when known, lstat/stat otherwise.
uint32_t ReadAttributes(const std::string& path, const std::string& name, unsigned char dtype);

}  // namespace Shell
