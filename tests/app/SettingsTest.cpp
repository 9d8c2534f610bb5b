#include <gtest/gtest.h>

#include <QSettings>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestSupport.h"
#include "app/Settings.h"
#include "platform/imaging/Image.h"
#include "platform/profile/Profile.h"

namespace {

// Points the profile at a folder of the test's own for the lifetime of the object.
class ConfigHome {
public:
  ConfigHome() : m_saved(std::getenv("XDG_CONFIG_HOME")) { setenv("XDG_CONFIG_HOME", m_dir.Path().c_str(), 1); }
  ~ConfigHome() { setenv("XDG_CONFIG_HOME", m_saved.c_str(), 1); }
  std::string File(const char* app) const { return m_dir.Path() + "/Quorvin/" + app + ".conf"; }
  const test::TempDir& Dir() const { return m_dir; }

private:
  test::TempDir m_dir;
  std::string m_saved;
};

const char* const kValueNames[] = {"Width",         "Height",     "BackColor",  "TextColor",    "FocusColor",
                                   "FontName",      "FontSize",   "FontItalic", "FontUnderline", "FontStrikeOut",
                                   "FontWeight",    "FontCharSet", "LeftBlank", "Tab",          "Media_Volume",
                                   "AppPathName",   "RegFileTypes", "JpegQuality", "FindFile"};

}  // namespace

TEST(Settings, FirstRunLoadsDefaultsAndWritesAllNineteenValues) {
  ConfigHome home;
  QuorvinSettings s;
  {
    CProfile profile("quorvin");
    s.LoadSettings(profile);
    EXPECT_EQ(s.m_nWidth, 760);
    EXPECT_EQ(s.m_nHeight, 560);
    EXPECT_EQ(s.m_crBackColor, 0xCCFFFFu);
    EXPECT_EQ(s.m_crFocusColor, 170u);
    EXPECT_EQ(s.m_strFontName, "MS Sans Serif");
    EXPECT_EQ(s.m_nFontWeight, 400);
    EXPECT_EQ(s.m_nFontCharSet, 128);
    EXPECT_EQ(s.m_nTab, 4);
    EXPECT_EQ(s.m_nMediaVolume, 50);
    EXPECT_EQ(g_nJpegQuality, 60);
    EXPECT_EQ(s.m_strFindFile, DEFAULT_FIND_FILE);
    s.SaveSettings(profile);
    ASSERT_TRUE(profile.Flush());
  }
  QSettings ini(QString::fromStdString(home.File("quorvin")), QSettings::IniFormat);
  ini.beginGroup("Settings");
  for (const char* name : kValueNames) EXPECT_TRUE(ini.contains(name)) << name;
  EXPECT_EQ(ini.value("Width").toInt(), 760);
  EXPECT_EQ(ini.value("FontName").toString(), "MS Sans Serif");
}

TEST(Settings, StoredValuesRoundTripAndEmptyFindFileGetsTheDefault) {
  ConfigHome home;
  {
    CProfile p("quorvin");
    p.WriteProfileInt("Settings", "Width", 1024);
    p.WriteProfileString("Settings", "FontName", "Noto Sans Mono");
    p.WriteProfileString("Settings", "FindFile", "");
    p.WriteProfileInt("Settings", "DecodeBudgetMB", 256);
    p.WriteProfileString("Recent File List", "File1", "/home/u/b.png");
    p.WriteProfileString("Recent File List", "File2", "/home/u/\xff name.txt");  // not UTF-8
    ASSERT_TRUE(p.Flush());
  }
  CProfile p("quorvin");
  QuorvinSettings s;
  s.LoadSettings(p);
  EXPECT_EQ(s.m_nWidth, 1024);
  EXPECT_EQ(s.m_nHeight, 560);
  EXPECT_EQ(s.m_strFontName, "Noto Sans Mono");
  EXPECT_EQ(s.m_strFindFile, DEFAULT_FIND_FILE);
  ASSERT_EQ(s.m_recentFiles.Files().size(), 2u);
  EXPECT_EQ(s.m_recentFiles.Files()[1], "/home/u/\xff name.txt");
  EXPECT_EQ(s.m_strLastPath, "/home/u/b.png");
  // The decode budget takes effect as it is read.
  EXPECT_EQ(s.m_nDecodeBudgetMB, 256);
  EXPECT_EQ(Imaging::DecodeBudget(), 256LL << 20);
  s.m_nDecodeBudgetMB = 1024;
  Imaging::SetDecodeBudget(Imaging::DEFAULT_DECODE_BUDGET);
}

TEST(Settings, RecentFileListKeepsFifteenMostRecentFirst) {
  CRecentFileList list;
  for (int i = 0; i < 20; ++i) list.Add("/f" + std::to_string(i));
  list.Add("/f10");
  ASSERT_EQ(list.Files().size(), 15u);
  EXPECT_EQ(list.Files()[0], "/f10");
  EXPECT_EQ(list.Files()[1], "/f19");
  EXPECT_EQ(std::count(list.Files().begin(), list.Files().end(), "/f10"), 1);
  EXPECT_LE(CRecentFileList::DisplayName("/home/someone/pictures/holiday/2026/beach.jpg").size(), 30u);
  EXPECT_NE(CRecentFileList::DisplayName("/home/someone/pictures/holiday/2026/beach.jpg").find("beach.jpg"),
            std::string::npos);
}

TEST(Settings, NeverLoadedSettingsAreNeverWritten) {
  ConfigHome home;
  {
    CProfile p("quorvin");
    p.WriteProfileInt("Settings", "Width", 1234);
    ASSERT_TRUE(p.Flush());
  }
  QuorvinSettings s;  // start-up ended before the load step: all zeros
  CProfile p("quorvin");
  s.SaveSettings(p);
  p.Flush();
  EXPECT_EQ(CProfile("quorvin").GetProfileInt("Settings", "Width", 0), 1234);
}

TEST(Settings, GarbledFileYieldsDefaultsAndIsKeptAside) {
  ConfigHome home;
  const std::string garbage = std::string("\x00\x01[[[Settings\nWidth=\xff\xfe\n=\n[", 18) + std::string(500, '\x07');
  home.Dir().Write("Quorvin/quorvin.conf", garbage);
  CProfile p("quorvin");
  QuorvinSettings s;
  s.LoadSettings(p);
  EXPECT_EQ(s.m_nHeight, 560);
  EXPECT_GT(s.m_nWidth, 0);
  s.SaveSettings(p);
  EXPECT_TRUE(p.Flush());
  EXPECT_EQ(CProfile("quorvin").GetProfileInt("Settings", "Height", 0), 560);
  EXPECT_EQ(test::ReadFile(home.File("quorvin") + ".damaged"), garbage);
}

TEST(Settings, UnwritableFolderLosesNothingStored) {
  ConfigHome home;
  {
    CProfile p("quorvin");
    p.WriteProfileInt("Settings", "Width", 900);
    ASSERT_TRUE(p.Flush());
  }
  const std::string before = test::ReadFile(home.File("quorvin"));
  chmod(home.Dir().Path().c_str(), 0755);
  chmod(home.File("quorvin").c_str(), 0444);
  chmod((home.Dir().Path() + "/Quorvin").c_str(), 0555);
  // Root writes everywhere: run the start and the exit as an ordinary user.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    CProfile p("quorvin");
    QuorvinSettings s;
    s.LoadSettings(p);
    if (s.m_nWidth != 900) _exit(4);
    s.m_nWidth = 100;
    s.SaveSettings(p);
    _exit(p.Flush() ? 5 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(test::ReadFile(home.File("quorvin")), before);
}
