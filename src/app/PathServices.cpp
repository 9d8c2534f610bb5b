#include "app/PathServices.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <cctype>
#include <climits>
#include <cstdio>
#include <ctime>

#include "app/QuorvinApp.h"
#include "platform/codepage/CodePage.h"
#include "platform/shell/ShellCommands.h"

std::vector<std::string> SplitString(const std::string& text, char separator) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string GetFolderOfPath(const std::string& path) {
  if (path.empty()) return {};
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return path;
  const size_t slash = CodePage::FindLastChar(path, '/');
  if (slash == std::string::npos) return {};
  // A file straight under the root lives in "/".
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string GetFileNameOfPath(const std::string& path) {
  const size_t slash = CodePage::FindLastChar(path, '/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string GetProgramPath() {
  char buf[PATH_MAX + 1];
  const ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  std::string full = path;
  if (path[0] != '/') {
    char cwd[PATH_MAX + 1];
    if (!::getcwd(cwd, sizeof cwd)) return path;
    full = std::string(cwd) + "/" + path;
  }
  std::vector<std::string> parts;
  for (const std::string& part : SplitString(full, '/')) {
    if (part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

std::optional<std::string> PathFromFileUri(const std::string& text) {
  static const std::string scheme = "file://";
  if (text.size() < scheme.size()) return std::nullopt;
  for (size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != scheme[i]) return std::nullopt;
  const size_t slash = text.find('/', scheme.size());
  if (slash == std::string::npos) return std::nullopt;
  const std::string host = text.substr(scheme.size(), slash - scheme.size());
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string path;
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = slash; i < text.size(); ++i) {
    if (text[i] == '?' || text[i] == '#') break;  // a query or fragment names no file
    if (text[i] != '%') {
      path += text[i];
      continue;
    }
    if (i + 2 >= text.size() || hex(text[i + 1]) < 0 || hex(text[i + 2]) < 0) return std::nullopt;
    const char byte = static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
    if (byte == '\0') return std::nullopt;
    path += byte;
    i += 2;
  }
  return path;
}

std::string NearestExistingPath(const std::string& path) {
  std::string candidate = AbsolutePath(path);
  struct stat st {};
  while (candidate.size() > 1 && ::lstat(candidate.c_str(), &st) != 0) {
    const size_t slash = CodePage::FindLastChar(candidate, '/');
    candidate = slash == std::string::npos || slash == 0 ? "/" : candidate.substr(0, slash);
  }
  return candidate;
}

std::string GetProgramFolder() {
  std::string folder = GetFolderOfPath(GetProgramPath());
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string GetDataFolder() {
  // Installed next to the program (<prefix>/bin and <prefix>/share/quorvin), at the
  // configured prefix, or, in a build tree, the sources' own data folder.
  const std::string candidates[] = {GetProgramFolder() + "/../share/quorvin", QUORVIN_DATADIR,
                                    std::string(QUORVIN_SOURCE_DIR) + "/data"};
  struct stat st {};
  for (const std::string& c : candidates)
    if (::stat((c + "/help/index.html").c_str(), &st) == 0) return c;
  return candidates[1];
}

bool OpenWithShell(const std::string& path) { return Shell::LaunchDefault(path); }

namespace {

std::string GroupThousands(uint64_t n) {
  std::string digits = std::to_string(n);
  std::string result;
  while (digits.size() >= 3) {
    result = "," + digits.substr(digits.size() - 3) + result;
    digits.erase(digits.size() - 3);
  }
  if (!digits.empty()) result = "," + digits + result;
  if (!result.empty() && result[0] == ',') result.erase(0, 1);
  return result;
}

std::string TrimLeadingBlanks(const char* s) {
  while (*s == ' ') ++s;
  return s;
}

}  // namespace

std::string FormatFileSize(uint64_t size) {
  const double d = static_cast<double>(size);
  char buf[64];
  std::string unit;
  if (d <= 1048576.0) {
    std::snprintf(buf, sizeof buf, "%4.2f", d / 1024.0);
    unit = TrimLeadingBlanks(buf) + "KB";
  } else if (d <= 1073741824.0) {
    std::snprintf(buf, sizeof buf, "%4.2f", d / 1048576.0);
    unit = TrimLeadingBlanks(buf) + "MB";
  } else {
    std::snprintf(buf, sizeof buf, "%8.2f", d / 1073741824.0);
    unit = TrimLeadingBlanks(buf) + "GB";
  }
  return unit + "(" + GroupThousands(size) + "byte)";
}

FileInfoText BuildFileInfoText(const std::string& path) {
  FileInfoText info;
  info.text = GetFileNameOfPath(path) + " ";
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    info.attributes = -1;
    return info;
  }
  int attr = 0;
  if (S_ISDIR(st.st_mode)) attr |= FILE_ATTRIBUTE_DIRECTORY;
  else attr |= FILE_ATTRIBUTE_ARCHIVE;
  if (::access(path.c_str(), W_OK) != 0) attr |= FILE_ATTRIBUTE_READONLY;
  const std::string name = GetFileNameOfPath(path);
  if (!name.empty() && name[0] == '.') attr |= FILE_ATTRIBUTE_HIDDEN;
  info.attributes = attr;
  if (attr & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_OFFLINE)) {
    info.text.clear();
    return info;
  }
  std::tm tm {};
  const time_t t = st.st_mtime;
  gmtime_r(&t, &tm);
  char date[64];
  std::snprintf(date, sizeof date, "%d/%d/%d %d:%d:%d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  info.text += " " + FormatFileSize(static_cast<uint64_t>(st.st_size)) + " " + date;
  return info;
}

bool PumpPendingMessages() {
  CQuorvinApp* app = AfxGetQuorvinApp();
  if (!app) return true;
  if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
  app->m_nPumpDepth++;
  QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  app->m_nPumpDepth--;
  if (app->m_bQuitPending) {
    app->RepostQuit();
    return false;
  }
  return true;
}
