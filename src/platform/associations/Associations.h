#pragma once
// "Open with Quorvin" in the file manager, on the freedesktop association system: a file
// type is its MIME type (shared-mime-info), and the types that offer Quorvin list one hidden
// desktop entry of ours (in $XDG_DATA_HOME/applications) under [Added Associations] in
// $XDG_CONFIG_HOME/mimeapps.list. Offering Quorvin never makes it a type's default: where
// the desktop would pick it only because no default is set, the application the type opened
// with until then is added ahead of it. Nothing else of the user's associations changes; the
// list is rewritten atomically and left alone when it cannot be read.

#include <string>
#include <vector>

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

// The desktop id of our entry, and where the files live.
std::string OpenWithEntryId();
std::string OpenWithEntryPath();
std::string MimeAppsListPath();

// Offers the entry for the type, starting programPath on the file (the one entry's program
// follows programPath for every type).
long AddOpenWith(const std::string& mimeType, const std::string& programPath);
// Withdraws the entry from the type (the entry goes with the last type); ASSOC_NOT_FOUND when
// it was not offered (nothing changes).
long RemoveOpenWith(const std::string& mimeType);
// True when the type offers our entry and the entry exists.
bool HasOpenWith(const std::string& mimeType);
// The Exec value of our entry, as written in the file; empty when there is none.
std::string OpenWithCommand();
// Points an existing entry at another program; ASSOC_NOT_FOUND when there is no entry.
long SetOpenWithProgram(const std::string& programPath);

// Deletes the one-entry-per-type files earlier versions wrote (and their lines under
// [Added Associations]); returns the types they were offered for.
std::vector<std::string> RemoveEarlierEntries();

// The application the desktop opens the type with; empty when there is none.
std::string DefaultApplication(const std::string& mimeType);

}  // namespace Associations
