#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "TestSupport.h"
#include "platform/shell/ShellLink.h"

namespace {

void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, static_cast<uint16_t>(v & 0xFFFF));
  Put16(s, static_cast<uint16_t>(v >> 16));
}

// One StringData field; Unicode fields are UTF-16LE (the test strings are ASCII or given as
// code units).
void PutString(std::string& s, const std::u16string& text, bool unicode) {
  Put16(s, static_cast<uint16_t>(text.size()));
  for (char16_t c : text) {
    if (unicode) Put16(s, static_cast<uint16_t>(c));
    else s += static_cast<char>(c);
  }
}

struct LinkSpec {
  bool unicode = true;
  bool idList = true;
  bool linkInfo = true;
  std::u16string name = u"A description";
  std::u16string workingDir;
  std::u16string arguments = u"--flag";
};

// A shell link as Windows writes it: header, target ID list, link info, string data.
std::string MakeLink(const LinkSpec& spec) {
  std::string s;
  uint32_t flags = 0x04 | 0x20;  // name, arguments
  if (spec.idList) flags |= 0x01;
  if (spec.linkInfo) flags |= 0x02;
  if (!spec.workingDir.empty()) flags |= 0x10;
  if (spec.unicode) flags |= 0x80;
  Put32(s, 0x4C);
  const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  s.append(reinterpret_cast<const char*>(clsid), 16);
  Put32(s, flags);
  Put32(s, 0x10);                 // file attributes
  s.append(24, '\0');             // three times
  Put32(s, 1234);                 // file size
  Put32(s, 0);                    // icon index
  Put32(s, 1);                    // show normal
  s.append(2 + 2 + 4 + 4, '\0');  // hot key, reserved
  if (spec.idList) {
    const std::string item = std::string("\x14\x00\x1F\x50", 4) + std::string(16, '\x11');
    Put16(s, static_cast<uint16_t>(item.size() + 2));
    s += item;
    Put16(s, 0);  // terminal ID
  }
  if (spec.linkInfo) {
    std::string info;
    Put32(info, 0x1C);  // header size
    Put32(info, 1);     // volume id and local base path
    for (int i = 0; i < 4; ++i) Put32(info, 0);
    info += "C:\\target.exe";
    info += '\0';
    std::string sized;
    Put32(sized, static_cast<uint32_t>(info.size() + 4));
    s += sized + info;
  }
  PutString(s, spec.name, spec.unicode);
  if (!spec.workingDir.empty()) PutString(s, spec.workingDir, spec.unicode);
  PutString(s, spec.arguments, spec.unicode);
  return s;
}

}  // namespace

TEST(ShellLink, ReadsTheStringsAfterIdListAndLinkInfo) {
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
  EXPECT_FALSE(Shell::IsShortcutFile("lnk"));
}
