#include "platform/associations/DesktopEntry.h"

#include "platform/codepage/CodePage.h"

namespace Associations {

std::string QuoteExecArgument(const std::string& argument) {
  // Inside double quotes the Exec rules escape " ` $ \ with a backslash; the file's
  // string rules then double every backslash and spell out line breaks and tabs.
  std::string quoted = "\"";
  for (char c : argument) {
    switch (c) {
      case '"': quoted += "\\\\\""; break;
      case '`': quoted += "\\\\`"; break;
      case '$': quoted += "\\\\$"; break;
      case '\\': quoted += "\\\\\\\\"; break;
      case '%': quoted += "%%"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\t': quoted += "\\t"; break;
      default: quoted += c; break;
    }
  }
  return quoted + "\"";
}

std::string BuildExecLine(const std::string& programPath) {
  // A desktop entry is UTF-8 text; and the desktop looks the program up before it expands
  // "%%", so a program path with "%" in it is never found.
  if (programPath.empty() || !CodePage::IsValidUtf8(programPath) ||
      programPath.find('%') != std::string::npos)
    return {};
  // %f: the file manager passes the file as one argument of its own, never through a shell.
  return QuoteExecArgument(programPath) + " %f";
}

std::string BuildDesktopEntry(const std::string& programPath) {
  const std::string exec = BuildExecLine(programPath);
  if (exec.empty()) return {};
  // No MimeType= list: the types are offered through mimeapps.list alone, so a desktop that
  // reads application folders for their types never counts this entry as a type's handler.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Quorvin\n"
         "Comment=Open with Quorvin\n"
         "Exec=" + exec + "\n"
         "Icon=quorvin\n"
         "Terminal=false\n"
         "NoDisplay=true\n";
}

namespace {

// The value of a key in the entry's main group, as written; empty when it has none.
std::string MainGroupValue(const std::string& entryText, const std::string& key) {
  size_t pos = 0;
  bool inMainGroup = false;
  while (pos < entryText.size()) {
    size_t nl = entryText.find('\n', pos);
    if (nl == std::string::npos) nl = entryText.size();
    const std::string line = entryText.substr(pos, nl - pos);
    pos = nl + 1;
    if (!line.empty() && line[0] == '[') inMainGroup = line == "[Desktop Entry]";
    else if (inMainGroup && line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=')
      return line.substr(key.size() + 1);
  }
  return {};
}

}  // namespace

std::string ReadExecLine(const std::string& entryText) { return MainGroupValue(entryText, "Exec"); }

std::vector<std::string> ReadMimeTypes(const std::string& entryText) {
  return SplitList(MainGroupValue(entryText, "MimeType"), ';');
}

std::vector<std::string> SplitList(const std::string& text, char separator) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) items.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

}  // namespace Associations
