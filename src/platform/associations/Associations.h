#pragma once
// "Open with Quorvin" in the file manager, on the freedesktop association system: a file
// type is its MIME type (shared-mime-info), and the entry for a type is a desktop entry of
// ours listed under [Added Associations] in $XDG_CONFIG_HOME/mimeapps.list. The user's own
// associations are never touched; the list is rewritten atomically and left alone when it
// cannot be read.

#include <string>

namespace Associations {

// Result codes, numbered as the registry's.
enum Result : long {
  ASSOC_OK = 0,
  ASSOC_NOT_FOUND = 2,       // no MIME type for the extension; no entry to remove
  ASSOC_ACCESS_DENIED = 5,   // no rights on a file or folder
  ASSOC_INVALID_DATA = 13,   // a damaged mimeapps.list, or a path a desktop entry cannot hold
  ASSOC_WRITE_FAULT = 29,    // any other failed read or write
  ASSOC_DISK_FULL = 112,
};

// The MIME type of files with this extension (without its dot); empty when the desktop
// knows none.
std::string MimeTypeForExtension(const std::string& extension);

// The desktop id of our entry for a MIME type, and where the files live.
std::string DesktopEntryId(const std::string& mimeType);
std::string DesktopEntryPath(const std::string& mimeType);
std::string MimeAppsListPath();

// Adds (or updates) the entry for the type, starting programPath on the file.
long AddOpenWith(const std::string& mimeType, const std::string& programPath);
// Removes the entry for the type; ASSOC_NOT_FOUND when there was none (nothing changes).
long RemoveOpenWith(const std::string& mimeType);
// True when the type lists our entry and the entry exists.
bool HasOpenWith(const std::string& mimeType);
// The Exec value of our entry for the type, as written in the file; empty when none.
std::string OpenWithCommand(const std::string& mimeType);

}  // namespace Associations
