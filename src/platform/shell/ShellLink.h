#pragma once
// Shortcut files: desktop-entry links (.desktop, whose Path= is the working folder) and
// Windows shell links (.lnk), read from their own format.

#include <string>
#include <string_view>

namespace Shell {

// The strings a shell link carries; each empty when the link has none.
struct ShellLinkStrings {
  std::string description;
  std::string relativePath;
  std::string workingDir;
  std::string arguments;
  std::string iconLocation;
};

// Parses the bytes of a .lnk file. False when they are not a complete shell link.
bool ParseShellLink(std::string_view bytes, ShellLinkStrings& out);

// The working folder (Path=) of a desktop entry, from its bytes; empty when it names none.
std::string ParseDesktopEntryPath(std::string_view bytes);

// True for a name the tree treats as a shortcut (".lnk" or ".desktop", any case).
bool IsShortcutFile(const std::string& path);

// The folder a shortcut starts in; empty when the file cannot be read or names none.
std::string ReadShortcutWorkDir(const std::string& path);

}  // namespace Shell
