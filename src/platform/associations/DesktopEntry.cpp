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

std::string BuildDesktopEntry(const std::string& mimeType, const std::string& programPath) {
  const std::string exec = BuildExecLine(programPath);
  if (exec.empty()) return {};
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Quorvin\n"
         "Comment=Open with Quorvin\n"
         "Exec=" + exec + "\n"
         "Icon=quorvin\n"
         "Terminal=false\n"
         "NoDisplay=true\n"
         "MimeType=" + mimeType + ";\n";
}

std::string ReadExecLine(const std::string& entryText) {
  size_t pos = 0;
  bool inMainGroup = false;
  while (pos < entryText.size()) {
    size_t nl = entryText.find('\n', pos);
    if (nl == std::string::npos) nl = entryText.size();
    const std::string line = entryText.substr(pos, nl - pos);
    pos = nl + 1;
    if (!line.empty() && line[0] == '[') inMainGroup = line == "[Desktop Entry]";
    else if (inMainGroup && line.rfind("Exec=", 0) == 0) return line.substr(5);
  }
  return {};
}

}  // namespace Associations
