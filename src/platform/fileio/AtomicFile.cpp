#include "platform/fileio/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <stdio.h>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <random>
#include <unordered_set>

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

constexpr std::string_view TEMP_PREFIX = ".quorvin-";
constexpr size_t TEMP_LETTERS = 6;
// A temporary file whose writer is gone but whose process number was taken again is
// recognised by its age.
constexpr time_t STALE_AGE = 24 * 60 * 60;

bool IsTempLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A name beside the target that no other file has: ".quorvin-", the writer's process number,
// "-" and six random letters, so that one left behind by a writer that died can be told.
std::string TempNameIn(const std::string& folder) {
  static thread_local std::mt19937 random{std::random_device{}()};
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = folder + (folder == "/" ? "" : "/");
  name += TEMP_PREFIX;
  name += std::to_string(::getpid()) + "-";
  for (size_t i = 0; i < TEMP_LETTERS; ++i) name += letters[random() % (sizeof letters - 1)];
  return name;
}

// Removes, once a process, the temporary files that writers which died left in the folder.
void SweepFolderOnce(const std::string& folder) {
  static std::mutex mutex;
  static std::unordered_set<std::string> swept;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    if (!swept.insert(folder).second) return;
  }
  RemoveStaleTemps(folder);
}

// A new empty file under a fresh hidden name in the folder, given back in temp; its mode is
// the one the system gives at creation (0666 less the umask).
int CreateNamedTemp(const std::string& folder, std::string& temp) {
  SweepFolderOnce(folder);
  for (int tries = 0; tries < 100; ++tries) {
    temp = TempNameIn(folder);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) {
      if (fd < 0) temp.clear();
      return fd;
    }
  }
  temp.clear();
  errno = EEXIST;
  return -1;
}

// The new file's descriptor, its mode taken from the umask as the system applies it at
// creation. Unnamed where the file system allows: nothing is left behind if the program dies
// before it is linked into place. Otherwise a hidden name beside the target, given back in temp.
int CreateTemp(const std::string& folder, std::string& temp) {
  temp.clear();
  // Linking an unnamed file needs its name under /proc.
  if (::access("/proc/self/fd", X_OK) == 0) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  }
  return CreateNamedTemp(folder, temp);
}

int WriteAll(int fd, std::string_view bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Gives the unnamed file the target's name: directly when there is no target yet, else
// under a hidden name that is then renamed over the target.
int LinkIntoPlace(int fd, const std::string& folder, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != EEXIST) return errno;
  for (int tries = 0; tries < 100; ++tries) {
    const std::string temp = TempNameIn(folder);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    if (::rename(temp.c_str(), path.c_str()) == 0) return 0;
    const int err = errno;
    ::unlink(temp.c_str());
    return err;
  }
  return EEXIST;
}

}  // namespace

bool IsReadOnlyFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  // The write bits count too: whoever may write anything (root) still finds them cleared.
  return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

int WriteFileAtomically(std::string path, std::string_view bytes) {
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    path = real;
    std::free(real);
  }
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return EISDIR;
  if (exists && IsReadOnlyFile(path)) return EACCES;
  const std::string folder = FolderOf(path);
  SweepFolderOnce(folder);
  std::string temp;
  const int fd = CreateTemp(folder, temp);
  if (fd < 0) return errno;
  int err = WriteAll(fd, bytes);
  if (!err && exists && ::fchmod(fd, st.st_mode & 07777) != 0) err = errno;
  if (!err && ::fsync(fd) != 0) err = errno;
  if (!err) {
    if (temp.empty()) err = LinkIntoPlace(fd, folder, path);
    else if (::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  }
  if (::close(fd) != 0 && !err) err = errno;
  if (err && !temp.empty()) ::unlink(temp.c_str());
  return err;
}

int OpenTempBeside(const std::string& target, std::string& temp) { return CreateNamedTemp(FolderOf(target), temp); }

int CreateTempBeside(const std::string& target, std::string& temp) {
  const int fd = OpenTempBeside(target, temp);
  if (fd < 0) return errno;
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    temp.clear();
    return err;
  }
  return 0;
}

std::optional<pid_t> TempFileWriter(std::string_view name) {
  if (name.substr(0, TEMP_PREFIX.size()) != TEMP_PREFIX) return std::nullopt;
  name.remove_prefix(TEMP_PREFIX.size());
  const size_t dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > 10 || name.size() != dash + 1 + TEMP_LETTERS) return std::nullopt;
  long long pid = 0;
  for (char c : name.substr(0, dash)) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  if (name[0] == '0' || pid > INT_MAX) return std::nullopt;
  for (char c : name.substr(dash + 1))
    if (!IsTempLetter(c)) return std::nullopt;
  return static_cast<pid_t>(pid);
}

int RemoveStaleTemps(const std::string& folder) {
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return 0;
  }
  int removed = 0;
  const time_t now = ::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    const std::optional<pid_t> writer = TempFileWriter(entry->d_name);
    // Files of this process may be in the middle of being written.
    if (!writer || *writer == ::getpid()) continue;
    struct stat st {};
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    const bool writerGone = ::kill(*writer, 0) != 0 && errno == ESRCH;
    if (!writerGone && now - st.st_mtime < STALE_AGE) continue;
    if (::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

int RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // File systems without the flag: a hard link fails when the name is taken.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}
