// Replacing files in place: the old file or the whole new one, nothing left beside them.

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/fileio/AtomicFile.h"
#include "support/TestSupport.h"

namespace {

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> out;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
    ::closedir(d);
  }
  return out;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

TEST(AtomicFile, ReplacesKeepingTheModeAndFollowsLinks) {
  test::TempDir dir;
  const mode_t mask = ::umask(022);
  EXPECT_EQ(WriteFileAtomically(dir.File("new.txt"), "fresh"), 0);
  ::umask(mask);
  EXPECT_EQ(test::ReadFile(dir.File("new.txt")), "fresh");
  EXPECT_EQ(ModeOf(dir.File("new.txt")), 0644u);

  const std::string shared = dir.Write("shared.txt", "old");
  ::chmod(shared.c_str(), 0640);
  ASSERT_EQ(::symlink(shared.c_str(), dir.File("link.txt").c_str()), 0);
  EXPECT_EQ(WriteFileAtomically(dir.File("link.txt"), "new"), 0);
  EXPECT_EQ(test::ReadFile(shared), "new");
  EXPECT_EQ(ModeOf(shared), 0640u);
  struct stat st {};
  ASSERT_EQ(::lstat(dir.File("link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Names(dir.Path()).size(), 3u);
}

TEST(AtomicFile, AReadOnlyTargetIsNeverReplaced) {
  test::TempDir dir;
  const std::string kept = dir.Write("kept.txt", "old");
  ::chmod(kept.c_str(), 0444);
  EXPECT_TRUE(IsReadOnlyFile(kept));
  EXPECT_EQ(WriteFileAtomically(kept, "new"), EACCES);
  EXPECT_EQ(test::ReadFile(kept), "old");
  EXPECT_EQ(ModeOf(kept), 0444u);
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"kept.txt"});
  EXPECT_EQ(WriteFileAtomically(dir.Path(), "x"), EISDIR);
}

TEST(AtomicFile, AWriterKilledHalfwayLeavesNothingBehind) {
  test::TempDir dir;
  const int probe = ::open(dir.Path().c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "no unnamed files on this file system";
  ::close(probe);
  const std::string target = dir.Write("big.bin", "old");
  const std::string bytes(64 << 20, 'x');
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (;;) WriteFileAtomically(target, bytes);
  }
  ::usleep(300 * 1000);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"big.bin"});
  const std::string now = test::ReadFile(target);
  EXPECT_TRUE(now == "old" || now == bytes);
}
