/*
 * Checks how shortcut files are read, from raw bytes up to the working folder. The first two tests
 * hand bytes from MakeLink straight to ParseShellLink, which reports damage by returning false.
 * The last one writes .lnk and .desktop files and goes through ReadShortcutWorkDir, where a
 * failure shows as an empty string.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ShellLinkBytes.h"
#include "TestSupport.h"
#include "platform/shell/ShellLink.h"

using test::LinkSpec;
using test::MakeLink;

TEST(ShellLink, ReadsTheStringsAfterIdListAndLinkInfo) {
  // The rows vary what stands before the strings and how they are stored: one byte per character
  // in the second, strings right after the header in the third, UTF-8 output in the fourth.
  const struct {
    LinkSpec spec;
    std::string workingDir;
  } cases[] = {
      {{true, true, true, u"Desc", u"/srv/photos", u"-x"}, "/srv/photos"},
      {{false, true, true, u"Desc", u"/srv/ansi dir", u"-x"}, "/srv/ansi dir"},
      {{true, false, false, u"Desc", u"/only/strings", u""}, "/only/strings"},
      {{true, true, true, u"Desc", u"/home/\u5199\u771f", u""}, "/home/写真"},
      {{true, true, true, u"Desc", u"", u"-x"}, ""},
  };
  for (const auto& c : cases) {
    Shell::ShellLinkStrings strings;
    ASSERT_TRUE(Shell::ParseShellLink(MakeLink(c.spec), strings)) << c.workingDir;
    EXPECT_EQ(strings.workingDir, c.workingDir);
    EXPECT_EQ(strings.description, "Desc");
  }
}

TEST(ShellLink, RejectsDamagedLinks) {
  const std::string good = MakeLink({true, true, true, u"D", u"/w", u"a"});
  Shell::ShellLinkStrings strings;
  // Every truncation fails cleanly.
  for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(Shell::ParseShellLink(good.substr(0, n), strings)) << n;
  std::string badClsid = good;
  // The size field fills bytes 0 to 3, so index 5 is the second byte of the class ID.
  badClsid[5] ^= 0x40;
  EXPECT_FALSE(Shell::ParseShellLink(badClsid, strings));
  std::string wrongHeaderSize = good;
  wrongHeaderSize[0] = 0x4D;
  EXPECT_FALSE(Shell::ParseShellLink(wrongHeaderSize, strings));
}

TEST(ShellLink, WorkingFolderOfBothShortcutFormats) {
  test::TempDir dir;
  const std::string target = dir.MakeDir("start here");
  std::u16string wide(target.begin(), target.end());
  // Extensions match in either case, \s in a desktop file means a space, and a Path outside the
  // [Desktop Entry] group is ignored.
  const struct {
    std::string name;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"app.lnk", MakeLink({true, true, true, u"D", wide, u""}), target},
      {"APP2.LNK", MakeLink({true, true, true, u"D", u"", u""}), ""},
      {"broken.lnk", "not a link", ""},
      {"app.desktop", "[Desktop Entry]\nType=Application\nName=App\nExec=app\nPath=" + target + "\n", target},
      {"esc.desktop", "[Desktop Entry]\nType=Link\nName=L\nURL=file:///\nPath=/a\\sb\n", "/a b"},
      {"other-group.desktop", "[Desktop Entry]\nName=X\nType=Link\n[Extra]\nPath=/nope\n", ""},
      {"bad.desktop", "\x01\x02 no groups", ""},
  };
  for (const auto& c : cases) {
    const std::string path = dir.Write(c.name, c.bytes);
    EXPECT_TRUE(Shell::IsShortcutFile(path)) << c.name;
    EXPECT_EQ(Shell::ReadShortcutWorkDir(path), c.expected) << c.name;
  }
  EXPECT_EQ(Shell::ReadShortcutWorkDir(dir.File("missing.lnk")), "");
  EXPECT_FALSE(Shell::IsShortcutFile(dir.File("a.txt")));
  // Without a dot, lnk is a plain name and not an extension.
  EXPECT_FALSE(Shell::IsShortcutFile("lnk"));
}
