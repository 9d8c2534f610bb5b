#include "convert/ConvertFiles.h"

#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

#include "app/FileTypes.h"

std::string TrimFolder(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return f;
}

namespace {

using FolderId = std::pair<dev_t, ino_t>;

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool Listed(const std::string& path, bool bKeepFormat) {
  if (GetFileKind(path) != FT_IMAGE) return false;
  return !bKeepFormat || (GetFileFlags(path) & FTF_WRITABLE);
}

void Collect(const std::string& folder, std::vector<std::string>& files, bool bSubfolders, bool bKeepFormat,
             std::set<FolderId>& seen) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  if (!seen.insert({st.st_dev, st.st_ino}).second) return;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (dirent* e = ::readdir(dir)) {
    const char* name = e->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    const std::string path = Join(folder, name);
    struct stat entry {};
    if (::stat(path.c_str(), &entry) != 0) continue;
    if (S_ISDIR(entry.st_mode)) {
      if (bSubfolders) Collect(path, files, bSubfolders, bKeepFormat, seen);
    } else if (S_ISREG(entry.st_mode) && Listed(path, bKeepFormat)) {
      files.push_back(path);
    }
  }
  ::closedir(dir);
}

}  // namespace

void CollectImageFiles(const std::string& folder, std::vector<std::string>& files, bool bSubfolders,
                       bool bKeepFormat) {
  if (folder.empty()) return;
  std::set<FolderId> seen;
  Collect(TrimFolder(folder), files, bSubfolders, bKeepFormat, seen);
}

std::string RelativePath(const std::string& root, const std::string& file) {
  const std::string r = TrimFolder(root);
  std::string rel = file.compare(0, r.size(), r) == 0 ? file.substr(r.size()) : file;
  if (!rel.empty() && rel.front() == '/') rel.erase(0, 1);
  return rel;
}

std::string BuildOutputPath(const std::string& sourceRoot, const std::string& destRoot, const std::string& file,
                            const std::string& ext) {
  const std::string rel = RelativePath(sourceRoot, file);
  const size_t slash = rel.rfind('/');
  const std::string name = slash == std::string::npos ? rel : rel.substr(slash + 1);
  const std::string relFolder = slash == std::string::npos ? std::string() : rel.substr(0, slash);
  std::string folder = TrimFolder(destRoot);
  if (!relFolder.empty()) folder = Join(folder, relFolder);
  if (ext.empty()) return Join(folder, name);
  const size_t dot = name.rfind('.');
  return Join(folder, (dot == std::string::npos ? name : name.substr(0, dot)) + "." + ext);
}

bool CreateFolderPath(const std::string& folder) {
  if (folder.empty()) {
    errno = ENOENT;
    return false;
  }
  struct stat st {};
  for (size_t pos = 1; pos <= folder.size(); ++pos) {
    if (pos != folder.size() && folder[pos] != '/') continue;
    const std::string part = folder.substr(0, pos);
    if (::mkdir(part.c_str(), 0777) == 0) continue;
    if (errno == EEXIST) continue;
    // A parent we may not create in can still exist: only its absence is a failure.
    if (::stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    return false;
  }
  return true;
}

bool MakeOutputPath(const std::string& sourceRoot, const std::string& destRoot, const std::string& file,
                    const std::string& ext, std::string& output, std::string* reason) {
  output.clear();
  if (TrimFolder(destRoot).empty()) {
    if (reason) *reason = "no destination folder";
    return false;
  }
  const std::string path = BuildOutputPath(sourceRoot, destRoot, file, ext);
  const std::string folder = path.substr(0, path.rfind('/'));
  if (!folder.empty() && !CreateFolderPath(folder)) {
    if (reason) *reason = std::strerror(errno);
    return false;
  }
  output = path;
  return true;
}

Imaging::CImage LoadConvertSource(const std::string& path) { return Imaging::CImage::FromFile(path); }
