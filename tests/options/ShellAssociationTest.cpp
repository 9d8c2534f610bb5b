// "Open with Quorvin" per extension and the registration at the first start.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "XdgHome.h"
#include "app/Settings.h"
#include "options/ShellAssociation.h"

namespace {

using ShellAssociation = XdgHome;

// Every type the program shows, in table order.
constexpr const char* VIEWABLE =
    "txt;ini;log;js;css;h;c;cpp;rc;reg;bas;frm;pas;java;bat;bmp;jpg;jpeg;wmf;tif;tiff;emf;png;tga;exi;"
    "exif;gif;ico;icon;cur;webp;svg;svgz;heic;heif;avif;jxl;jp2;j2k;psd;cr2;cr3;nef;arw;dng;orf;rw2;raf;"
    "avi;asf;asx;ivf;wm;wma;wmp;wmv;wmx;wpl;dat;mpg;mpeg;mpe;mp3;m3u;mpv2;wav;"
    "wax;mid;cda;mp4;m4v;mkv;webm;mov;ogv;ogg;oga;opus;flac;m4a;aac;midi";

TEST_F(ShellAssociation, ExtensionsOfOneTypeShareOneEntry) {
  EXPECT_EQ(RegisterOpenWith("jpg", m_program), 0);
  EXPECT_TRUE(IsRegisteredOpenWith("jpeg"));
  EXPECT_FALSE(IsRegisteredOpenWith("png"));
  EXPECT_EQ(UnregisterOpenWith("jpeg"), 0);
  EXPECT_FALSE(IsRegisteredOpenWith("jpg"));
  // Nothing left to remove.
  EXPECT_EQ(UnregisterOpenWith("jpg"), Associations::ASSOC_NOT_FOUND);
}

TEST_F(ShellAssociation, AnExtensionTheDesktopDoesNotKnowGetsNothing) {
  EXPECT_EQ(RegisterOpenWith("qzxunknown", m_program), Associations::ASSOC_NOT_FOUND);
  EXPECT_EQ(UnregisterOpenWith("qzxunknown"), Associations::ASSOC_NOT_FOUND);
  struct stat st {};
  EXPECT_NE(::stat(Associations::MimeAppsListPath().c_str(), &st), 0);
}

TEST_F(ShellAssociation, FirstStartRegistersEveryShownTypeOnce) {
  QuorvinSettings settings;
  RegisterAllOnFirstRun(settings, m_program);
  EXPECT_EQ(settings.m_strAppPathName, m_program);
  // Types the desktop has no MIME type for are listed too, as the page shows them ticked.
  EXPECT_EQ(settings.m_strRegFileTypes, VIEWABLE);
  for (const char* ext : {"txt", "jpg", "png", "gif", "mp3", "avi", "wav", "cpp"}) EXPECT_TRUE(IsRegisteredOpenWith(ext)) << ext;
  EXPECT_FALSE(IsRegisteredOpenWith("html"));  // not shown by the program
  EXPECT_TRUE(GioMime("text/plain").contains("quorvin-open-with.desktop"));

  // A later start leaves everything alone, also an entry the user removed meanwhile.
  EXPECT_EQ(UnregisterOpenWith("txt"), 0);
  const std::string list = List();
  RegisterAllOnFirstRun(settings, m_home.File("elsewhere/quorvin"));
  EXPECT_EQ(settings.m_strAppPathName, m_program);
  EXPECT_EQ(settings.m_strRegFileTypes, VIEWABLE);
  EXPECT_FALSE(IsRegisteredOpenWith("txt"));
  EXPECT_EQ(List(), list);
}

TEST_F(ShellAssociation, ALaterStartPointsTheEntryAtTheProgramAgain) {
  QuorvinSettings settings;
  const std::string gone = m_home.File("moved-away/quorvin");
  RegisterAllOnFirstRun(settings, gone);
  ASSERT_TRUE(IsRegisteredOpenWith("png"));

  // The recorded program no longer exists: the entry follows the running one.
  RefreshShellAssociations(settings, m_program);
  EXPECT_EQ(settings.m_strAppPathName, m_program);
  EXPECT_EQ(Associations::OpenWithCommand(), "\"" + m_program + "\" %f");

  // Installed on PATH: the entry names the program, so it survives the next move.
  const std::string bin = m_home.MakeDir("path-bin");
  ASSERT_EQ(::symlink(m_program.c_str(), (bin + "/quorvin").c_str()), 0);
  const std::string oldPath = std::getenv("PATH");
  setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  RefreshShellAssociations(settings, m_program);
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(settings.m_strAppPathName, "quorvin");
  EXPECT_EQ(Associations::OpenWithCommand(), "\"quorvin\" %f");
  EXPECT_EQ(settings.m_strRegFileTypes, VIEWABLE);

  // A program the user chose that still runs is kept.
  const std::string chosen = m_home.Write("chosen/quorvin", "#!/bin/sh\n");
  ::chmod(chosen.c_str(), 0755);
  settings.m_strAppPathName = chosen;
  RefreshShellAssociations(settings, m_program);
  EXPECT_EQ(settings.m_strAppPathName, chosen);
}

}  // namespace
