// Offering "Open with Quorvin" never changes what a type opens with: the program's first
// start and a later one, run as a user runs them, asked of the desktop's own tools (gio and
// xdg-mime) before and after, with and without a system-wide default.

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <map>
#include <string>
#include <sys/stat.h>

#include "TestSupport.h"

namespace {

// Types an application of the fixture or of the machine opens; subtypes that fall back to
// their parent (text/x-python to text/plain) included.
const char* const TYPES[] = {"text/plain", "text/x-python", "text/x-csrc", "image/png", "image/jpeg",
                             "image/gif",  "image/svg+xml", "audio/mpeg",  "video/x-msvideo"};

class DesktopDefaults : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string program = m_dir.Write("bin/app", "#!/bin/sh\n");
    ::chmod(program.c_str(), 0755);
    const struct {
      const char* name;
      const char* types;
    } apps[] = {{"editor", "text/plain;"},
                {"viewer", "image/png;image/jpeg;image/gif;"},
                {"player", "audio/mpeg;video/x-msvideo;"}};
    for (const auto& app : apps)
      m_dir.Write(std::string("sys/applications/") + app.name + ".desktop",
                  std::string("[Desktop Entry]\nType=Application\nName=") + app.name + "\nExec=" + program +
                      " %f\nMimeType=" + app.types + "\n");
    m_dir.MakeDir("sysconfig");
    m_dir.MakeDir("home/.config");
    if (Run("update-desktop-database", {QString::fromStdString(m_dir.File("sys/applications"))}).isNull())
      GTEST_SKIP() << "update-desktop-database is not installed";
  }

  // Runs a program in the fixture's desktop; a null string when it could not start.
  QString Run(const QString& program, const QStringList& args) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(m_dir.File("home")));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(m_dir.File("home/.config")));
    env.insert("XDG_DATA_HOME", QString::fromStdString(m_dir.File("home/.local/share")));
    env.insert("XDG_DATA_DIRS", QString::fromStdString(m_dir.File("sys") + ":/usr/share"));
    env.insert("XDG_CONFIG_DIRS", QString::fromStdString(m_dir.File("sysconfig")));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "LANG", "LC_ALL"})
      env.remove(name);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(10000)) return {};
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()) + "";
  }

  // The default of every type as gio and xdg-mime report it.
  std::map<std::string, std::string> Defaults() const {
    std::map<std::string, std::string> defaults;
    for (const char* type : TYPES) {
      const QString gio = Run("gio", {"mime", type}).section('\n', 0, 0);
      const QString xdg = Run("xdg-mime", {"query", "default", type}).trimmed();
      defaults[type] = (gio + " | xdg-mime: " + xdg).toStdString();
    }
    return defaults;
  }

  void Quorvin(const QStringList& args) const { Run(QUORVIN_BINARY, args); }
  std::string UserList() const { return test::ReadFile(m_dir.File("home/.config/mimeapps.list")); }

  test::TempDir m_dir;
};

TEST_F(DesktopDefaults, StartsLeaveEveryDefaultAsItWas) {
  for (const bool systemDefault : {false, true}) {
    SCOPED_TRACE(systemDefault ? "with a system default" : "without a system default");
    std::remove(m_dir.File("home/.config/mimeapps.list").c_str());
    std::remove(m_dir.File("home/.config/Quorvin/quorvin.conf").c_str());
    std::remove(m_dir.File("sysconfig/mimeapps.list").c_str());
    if (systemDefault)
      m_dir.Write("sysconfig/mimeapps.list", "[Default Applications]\nimage/png=viewer.desktop\ntext/plain=editor.desktop\n");
    const auto before = Defaults();
    if (systemDefault) EXPECT_NE(before.at("image/png").find("viewer.desktop"), std::string::npos);

    Quorvin({"--wait-ms", "1"});  // the first start offers every type
    EXPECT_EQ(Defaults(), before);
    EXPECT_TRUE(Run("gio", {"mime", "image/png"}).contains("quorvin-open-with.desktop"));
    // A type whose default is set somewhere keeps it without a line of ours.
    if (systemDefault) EXPECT_EQ(UserList().find("image/png=viewer"), std::string::npos);

    // A later start (it points the entry at the program again) changes nothing either.
    Quorvin({"--wait-ms", "1"});
    EXPECT_EQ(Defaults(), before);
  }
}

}  // namespace
