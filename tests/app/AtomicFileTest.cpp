// Replacing files in place: the old file or the whole new one, nothing left beside them.

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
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

TEST(AtomicFile, TemporaryNamesTellTheirWriter) {
  struct Case {
    std::string name;
    std::optional<pid_t> writer;
  } cases[] = {
      {".quorvin-4242-aZ09bc", 4242},  {".quorvin-1-abcdef", 1},
      {".quorvin-4242-abcde", {}},     {".quorvin-4242-abcdefg", {}},  {".quorvin-4242-abc-de", {}},
      {".quorvin--abcdef", {}},        {".quorvin-042-abcdef", {}},    {".quorvin-99999999999-abcdef", {}},
      {".quorvin-abcdef", {}},         {"quorvin-4242-abcdef", {}},    {".quorvin-4242-abcdef.png", {}},
      {".quorvin-12a-abcdef", {}},     {".quorvin-4242-abc\xE9" "f", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TempFileWriter(c.name), c.writer) << c.name;
  // The names given out have that form and this process as their writer.
  test::TempDir dir;
  std::string temp;
  ASSERT_EQ(CreateTempBeside(dir.File("out.png"), temp), 0);
  EXPECT_EQ(TempFileWriter(temp.substr(temp.rfind('/') + 1)), ::getpid()) << temp;
}

// What a writer killed halfway left in a folder (where the file system has no unnamed
// files) is removed before the next save there; a user's files and the temporaries of
// running writers are left alone.
TEST(AtomicFile, TemporariesOfDeadWritersAreRemovedByTheNextSave) {
  test::TempDir dir;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  const std::string dead = std::to_string(child), alive = std::to_string(::getppid()), self = std::to_string(::getpid());
  const time_t twoDaysAgo = ::time(nullptr) - 2 * 24 * 60 * 60;
  auto age = [](const std::string& path, time_t when) {
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  };
  dir.Write(".quorvin-" + dead + "-abc123", "half");
  age(dir.Write(".quorvin-" + alive + "-old456", "reused number"), twoDaysAgo);
  const std::vector<std::string> kept = {
      ".quorvin-" + alive + "-new789",  // its writer is still at work
      ".quorvin-" + self + "-own012",   // and so may this process be
      ".quorvin-" + dead + "-abc12",    // names of another form are the user's
      ".quorvin-notes",
      "quorvin-" + dead + "-abc123",
      ".quorvin-" + dead + "-lnk123",   // a link, not a file
      ".quorvin-" + dead + "-dir123",   // a folder
      "out.txt",
  };
  for (size_t i = 0; i < 5; ++i) dir.Write(kept[i], "keep");
  age(dir.File(kept[1]), twoDaysAgo);
  const std::string linked = dir.Write("linked.txt", "the link's target");
  ASSERT_EQ(::symlink(linked.c_str(), dir.File(kept[5]).c_str()), 0);
  ASSERT_EQ(::mkdir(dir.File(kept[6]).c_str(), 0700), 0);

  EXPECT_EQ(WriteFileAtomically(dir.File("out.txt"), "saved"), 0);
  std::vector<std::string> names = Names(dir.Path());
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = kept;
  expected.push_back("linked.txt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  EXPECT_EQ(test::ReadFile(linked), "the link's target");

  // The batch conversion's temporaries beside its outputs are swept the same way.
  test::TempDir other;
  other.Write(".quorvin-" + dead + "-xyz789", "half");
  std::string temp;
  ASSERT_EQ(CreateTempBeside(other.File("picture.png"), temp), 0);
  EXPECT_EQ(Names(other.Path()), std::vector<std::string>{temp.substr(temp.rfind('/') + 1)});
}
