/*
 * Checks the layer that presents the file system as a shell namespace: Desktop at the top,
 * Computer below it, then volumes and directories. Tests get a folder by binding a ShellId through
 * ShellFolder::Desktop(), fill a vector with EnumObjects and put it in display order with
 * SortEntries. Path parsing, the choice of desktop directory and the rule for visible volumes are
 * tested as free functions. Some tests change environment variables, and ScopedEnv puts the old
 * values back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "TestSupport.h"
#include "app/PathServices.h"
#include "platform/shell/ShellNamespace.h"

using Shell::ShellEntry;
using Shell::ShellFolder;
using Shell::ShellId;

namespace {

std::vector<std::string> Names(const std::vector<ShellEntry>& entries) {
  std::vector<std::string> names;
  for (const ShellEntry& e : entries) names.push_back(e.name);
  return names;
}

// The pointer leads into the vector passed in, so it holds only until that vector changes. Null
// means that no entry has the name.
const ShellEntry* FindEntry(const std::vector<ShellEntry>& entries, const std::string& name) {
  const auto it = std::find_if(entries.begin(), entries.end(), [&](const ShellEntry& e) { return e.name == name; });
  return it == entries.end() ? nullptr : &*it;
}

// Sets an environment variable for the length of a test.
class ScopedEnv {
public:
  // Keeps the name as a pointer, so it must outlive the object, as a string literal does. A
  // variable that was not set leaves m_old empty, and the destructor then removes it instead of
  // setting it to an empty string.
  ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (m_old) setenv(m_name, m_old->c_str(), 1);
    else unsetenv(m_name);
  }

private:
  const char* m_name;
  std::optional<std::string> m_old;
};

}  // namespace

TEST(ShellNamespace, NormalizesAbsolutePathsAndRefusesOthers) {
  // Repeated and trailing slashes are dropped, but the root keeps its single one. A path that does
  // not start with a slash is refused, and so is an empty one.
  const struct {
    const char* in;
    const char* out;  // nullptr: refused
  } cases[] = {
      {"/", "/"}, {"//", "/"}, {"/a/b/", "/a/b"}, {"/a//b", "/a/b"}, {"a/b", nullptr}, {"", nullptr},
      {"/with space/x", "/with space/x"},
  };
  for (const auto& c : cases) {
    const auto got = Shell::NormalizePath(c.in);
    if (!c.out) EXPECT_FALSE(got) << c.in;
    else {
      ASSERT_TRUE(got) << c.in;
      EXPECT_EQ(*got, c.out) << c.in;
    }
  }
}

TEST(ShellNamespace, DroppingElementsWalksUpThroughComputerToTheDesktop) {
  // Going up from /usr/lib passes /usr and / before it leaves the file system for Computer and
  // then Desktop. There RemoveLast returns false, which ends the loop.
  ShellId id = ShellId::ForPath("/usr/lib");
  std::vector<std::string> steps;
  while (id.RemoveLast()) steps.push_back(id.kind == ShellId::FileSystem ? id.path : (id.IsDesktop() ? "Desktop" : "Computer"));
  EXPECT_EQ(steps, (std::vector<std::string>{"/usr", "/", "Computer", "Desktop"}));
  EXPECT_TRUE(ShellId::ForPath("/a") == ShellId::ForPath("/a"));
  EXPECT_FALSE(ShellId::ForPath("/a") == ShellId::ForPath("/A"));
  EXPECT_FALSE((ShellId{ShellId::Computer, {}}) == ShellId{});
}

TEST(ShellNamespace, ParsesOnlyPathsThatExist) {
  test::TempDir dir;
  const std::string file = dir.Write("f.txt", "x");
  // The doubled slash checks that the path is normalized before it becomes an id.
  const auto id = Shell::ParseDisplayName(dir.Path() + "//f.txt");
  ASSERT_TRUE(id);
  EXPECT_EQ(id->path, file);
  EXPECT_FALSE(Shell::ParseDisplayName(dir.File("missing")));
  EXPECT_FALSE(Shell::ParseDisplayName("relative/f.txt"));
}

TEST(ShellNamespace, DesktopDirectoryComesFromTheUserDirsFile) {
  test::TempDir config;
  const std::string home = Shell::HomeDirectory();
  // The user-dirs.dirs file is looked for in this directory, so the test controls its contents and
  // the user's own settings stay out of it.
  ScopedEnv env("XDG_CONFIG_HOME", config.Path());
  // A usable entry in the file wins, with $HOME expanded, leading spaces allowed and a trailing
  // slash cut off. A relative path or a missing file falls back to the XDG_DESKTOP_DIR variable.
  // That variable must be set before this test runs, because std::string cannot be built from a
  // null pointer.
  const struct {
    const char* file;  // contents of user-dirs.dirs; nullptr: no file
    std::string expected;
  } cases[] = {
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n", home + "/Bureau"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n  XDG_DESKTOP_DIR=\"/srv/desk/\"\n", "/srv/desk"},
      {"XDG_DESKTOP_DIR=\"relative\"\n", std::getenv("XDG_DESKTOP_DIR")},  // unusable: the variable
      {nullptr, std::getenv("XDG_DESKTOP_DIR")},
  };
  for (const auto& c : cases) {
    ::unlink(config.File("user-dirs.dirs").c_str());
    if (c.file) config.Write("user-dirs.dirs", c.file);
    EXPECT_EQ(Shell::DesktopDirectory(), c.expected) << (c.file ? c.file : "(none)");
  }
  {
    // An empty variable counts as not set. The last row above left no user-dirs.dirs behind, so
    // only the default under the home directory remains.
    ScopedEnv noVar("XDG_DESKTOP_DIR", "");
    EXPECT_EQ(Shell::DesktopDirectory(), home + "/Desktop");
  }
}

TEST(ShellNamespace, ShellOrderIsFoldersFirstThenNaturalNames) {
  test::TempDir dir;
  for (const char* f : {"file10.txt", "file2.txt", "File1.txt", "b.txt", "a.txt"}) dir.Write(f, "x");
  for (const char* d : {"zeta", "Alpha", "dir10", "dir9"}) dir.MakeDir(d);
  auto folder = ShellFolder::Desktop()->BindToFolder(ShellId::ForPath(dir.Path()));
  ASSERT_TRUE(folder);
  std::vector<ShellEntry> entries;
  ASSERT_TRUE(folder->EnumObjects(entries));
  folder->SortEntries(entries);
  // Runs of digits compare as numbers, so file2 comes before file10, and case is ignored, so File1
  // stands between b.txt and file2.
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"Alpha", "dir9", "dir10", "zeta", "a.txt", "b.txt", "File1.txt",
                                                      "file2.txt", "file10.txt"}));
  // The pairwise comparison agrees with the sort.
  for (size_t i = 1; i < entries.size(); ++i) EXPECT_LT(folder->CompareIDs(entries[i - 1], entries[i]), 0) << entries[i].name;
  EXPECT_EQ(folder->CompareIDs(entries[0], entries[0]), 0);
}

TEST(ShellNamespace, ListsHiddenEntriesLinksAndOddNamesWithTheirAttributes) {
  test::TempDir dir;
  const std::vector<std::string> odd = {"sp ace.txt", "quo'te\".txt", "new\nline.txt", "bad\xff\xfe.txt"};
  for (const std::string& n : odd) dir.Write(n, "x");
  dir.Write(".hidden", "x");
  dir.MakeDir("sub");
  ASSERT_EQ(::symlink("sub", dir.File("to-sub").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", dir.File("broken").c_str()), 0);

  auto folder = ShellFolder::Desktop()->BindToFolder(ShellId::ForPath(dir.Path()));
  std::vector<ShellEntry> entries;
  ASSERT_TRUE(folder->EnumObjects(entries));
  // The four others are .hidden, sub, to-sub and broken, so the entries . and .. must not be
  // reported.
  EXPECT_EQ(entries.size(), odd.size() + 4);
  for (const std::string& n : odd) {
    const ShellEntry* e = FindEntry(entries, n);
    ASSERT_TRUE(e) << n;
    EXPECT_EQ(e->id.path, dir.File(n));
    EXPECT_EQ(e->attributes, 0u) << n;
  }
  EXPECT_EQ(FindEntry(entries, ".hidden")->attributes, Shell::SFGAO_GHOSTED);
  EXPECT_EQ(FindEntry(entries, "sub")->attributes, Shell::SFGAO_FOLDER);
  // A link takes the folder flag from its target. The broken link has no target to ask and keeps
  // just the link flag.
  EXPECT_EQ(FindEntry(entries, "to-sub")->attributes, Shell::SFGAO_FOLDER | Shell::SFGAO_LINK);
  EXPECT_EQ(FindEntry(entries, "broken")->attributes, Shell::SFGAO_LINK);
}

TEST(ShellNamespace, FoldersThatCannotBeReadGiveNoEntries) {
  test::TempDir dir;
  const std::string file = dir.Write("plain.txt", "x");
  // Binding gives null for a plain file and for a missing path. A folder that disappears after
  // binding is noticed only by EnumObjects, which returns false and adds nothing.
  EXPECT_FALSE(ShellFolder::Desktop()->BindToFolder(ShellId::ForPath(file)));
  EXPECT_FALSE(ShellFolder::Desktop()->BindToFolder(ShellId::ForPath(dir.File("gone"))));
  // A folder removed after it was bound.
  const std::string sub = dir.MakeDir("sub");
  auto folder = ShellFolder::Desktop()->BindToFolder(ShellId::ForPath(sub));
  ASSERT_TRUE(folder);
  ::rmdir(sub.c_str());
  std::vector<ShellEntry> entries;
  EXPECT_FALSE(folder->EnumObjects(entries));
  EXPECT_TRUE(entries.empty());
}

TEST(ShellNamespace, DesktopHoldsComputerHomeThenTheDesktopDirectory) {
  const std::string desktop = Shell::DesktopDirectory();
  test::TempDir scratch;
  // Only the name of the scratch directory is used, for a folder placed on the desktop. That
  // folder lies outside the scratch directory, so the test removes it itself.
  const std::string entry = desktop + "/" + GetFileNameOfPath(scratch.Path());
  // Creates the desktop directory too if it does not exist yet.
  QDir().mkpath(QString::fromStdString(entry));
  auto root = ShellFolder::Desktop();
  std::vector<ShellEntry> entries;
  ASSERT_TRUE(root->EnumObjects(entries));
  // The positions checked below are those after sorting, which keeps Computer and the home folder
  // ahead of the desktop's own entries.
  root->SortEntries(entries);
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries[0].id.kind, ShellId::Computer);
  EXPECT_EQ(entries[0].name, "Computer");
  EXPECT_EQ(entries[1].id.path, Shell::HomeDirectory());
  EXPECT_EQ(entries[1].role, ShellEntry::HomeFolder);
  EXPECT_TRUE(FindEntry(entries, GetFileNameOfPath(entry)));
  EXPECT_EQ(FindEntry(entries, GetFileNameOfPath(entry))->id.path, entry);

  std::vector<ShellEntry> computer;
  ASSERT_TRUE(root->BindToFolder(entries[0].id)->EnumObjects(computer));
  ASSERT_FALSE(computer.empty());
  EXPECT_EQ(computer[0].id.path, "/");
  for (const ShellEntry& v : computer) EXPECT_TRUE(v.IsFolder());
  ::rmdir(entry.c_str());
}

TEST(ShellNamespace, ComputerShowsOnlyTheVolumesAUserLooksFor) {
  // The second argument is the home directory. A volume inside it is shown unless a hidden
  // directory such as .cache is on its path. The match must end at a slash, so /home/meother/x
  // does not count as lying inside /home/me. Under /run, the media directory is shown and the user
  // directory is not.
  const struct {
    const char* root;
    bool shown;
  } cases[] = {
      {"/", false},          {"/proc", false},         {"/sys/fs/cgroup", false}, {"/boot/efi", false},
      {"/media/usb", true},  {"/run/media/me/CARD", true}, {"/mnt/share", true},  {"/home/me/remote", true},
      {"/home/me/.cache/doc", false}, {"/home/meother/x", false}, {"/run/user/1000", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Shell::ShouldShowVolume(c.root, "/home/me"), c.shown) << c.root;
}
