#pragma once
// Small path and text services shared across the program.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

std::vector<std::string> SplitString(const std::string& text, char separator);
// The folder of a path; a folder (or a path whose attributes cannot be read) is its own.
std::string GetFolderOfPath(const std::string& path);
std::string GetFileNameOfPath(const std::string& path);
std::string GetProgramPath();
// An absolute form of a path given relative to the working folder, with "." and ".."
// steps taken out; the bytes of the names are kept.
std::string AbsolutePath(const std::string& path);
// The local path a file:// URI names, its percent escapes decoded to bytes; nullopt when
// the text is not a URI of a file on this machine (another host, a bad escape, a NUL byte).
std::optional<std::string> PathFromFileUri(const std::string& text);
// The absolute path itself when it exists, else its nearest existing parent folder.
std::string NearestExistingPath(const std::string& path);
std::string GetProgramFolder();
// The program's data folder (help page, ...): next to the build, or the installed one.
std::string GetDataFolder();

// Asks the desktop's default application to open the path. Never runs the file itself.
// Returns false when no application could be asked.
bool OpenWithShell(const std::string& path);

std::string FormatFileSize(uint64_t size);

// Attribute bits of the information text, as the tree reads them.
enum : int {
  FILE_ATTRIBUTE_READONLY = 0x01,
  FILE_ATTRIBUTE_HIDDEN = 0x02,
  FILE_ATTRIBUTE_DIRECTORY = 0x10,
  FILE_ATTRIBUTE_ARCHIVE = 0x20,
  FILE_ATTRIBUTE_OFFLINE = 0x1000,
};

struct FileInfoText {
  std::string text;
  int attributes = -1;  // -1: the path's attributes could not be read
};
FileInfoText BuildFileInfoText(const std::string& path);

// Lets pending user-interface events run during a long loop on the main thread, with
// the wait cursor shown. Returns false when the user asked to quit meanwhile; the quit
// is then asked for again once the loop has unwound.
bool PumpPendingMessages();
