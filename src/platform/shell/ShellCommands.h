#pragma once
// The desktop's commands for a file or folder, as a context menu offers them: open with the
// default application, open with each application registered for the type, copy, move to
// the trash and properties. Files are only ever handed to applications; none is executed.

#include <string>
#include <utility>
#include <vector>

namespace Shell {

struct ShellCommand {
  enum Kind { Command, Separator, Popup };
  Kind kind = Command;
  std::string verb;  // "open", "openwith", "copy", "delete", "properties"
  std::string text;  // label with its mnemonic
  std::string help;  // status-bar text
  std::string appId; // desktop-entry id of the application ("open", "openwith")
  std::vector<ShellCommand> children;  // Popup
};

// The commands for a path. bCanTrash is false for entries that must not be trashed (the
// home folder, volume roots). Empty when the path cannot be read.
std::vector<ShellCommand> QueryCommands(const std::string& path, bool bCanTrash, bool japanese);

// The MIME type of a path as the desktop sees it ("inode/directory" for folders).
std::string ContentTypeOf(const std::string& path);

// Launches an application (by desktop-entry id; empty for the type's default) on the path.
bool LaunchApplication(const std::string& appId, const std::string& path, std::string* error);

// Opens the file with the desktop's default application for its type; false when there is
// none or it could not start. The file itself is never executed.
bool LaunchDefault(const std::string& path);

// Moves the path to the user's trash. Nothing is deleted when that fails.
bool MoveToTrash(const std::string& path, std::string* error);

// Puts the path on the clipboard as a file (URI list, the file managers' copy list) and as text.
void CopyToClipboard(const std::string& path);

// Rows of the properties dialog: name, type, location, size, dates, permissions, owner.
std::vector<std::pair<std::string, std::string>> FileProperties(const std::string& path, bool japanese);

}  // namespace Shell
