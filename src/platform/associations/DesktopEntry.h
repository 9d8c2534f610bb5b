#pragma once
// The desktop entry that carries "Open with Quorvin".

#include <string>
#include <vector>

namespace Associations {

// One argument of an Exec line, quoted by the desktop-entry rules (as it stands in the
// file, string escapes included), so spaces, quotes, "$", "%" or a line feed in it stay
// part of the one argument.
std::string QuoteExecArgument(const std::string& argument);

// The Exec value that starts the program on the one file the file manager hands over;
// empty when the path cannot be written into a desktop entry (not UTF-8, or holding a "%"
// the desktop would not find the program by). A bare name ("quorvin") is looked up on PATH.
std::string BuildExecLine(const std::string& programPath);

// The whole entry, hidden from the application menus; empty when the path cannot be
// written (see BuildExecLine).
std::string BuildDesktopEntry(const std::string& programPath);

// The Exec value of an entry's text ("" when it has none), as written in the file.
std::string ReadExecLine(const std::string& entryText);
// The types of an entry's MimeType= list, in their order.
std::vector<std::string> ReadMimeTypes(const std::string& entryText);

// The non-empty items of a list separated by the given character ("a;b;" or "/x:/y").
std::vector<std::string> SplitList(const std::string& text, char separator);

}  // namespace Associations
