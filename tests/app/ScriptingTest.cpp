// End-to-end runs of the program with its scripting options.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QImage>
#include <QProcess>
#include <sys/stat.h>
#include <QUrl>
#include <QSettings>
#include <QFile>
#include <cstdlib>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"

namespace {

struct RunResult {
  int exitCode = -1;
  QString out;
  QString err;
};

// Runs quorvin with a home of its own.
class ProgramRun {
public:
  ProgramRun() { m_config = m_home.MakeDir(".config"); }
  // A run still going after boundMs is stopped and reads as exit code -1.
  RunResult Start(const QStringList& args, const QString& lang = {}, int boundMs = 60000) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(m_home.Path()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(m_config));
    env.insert("XDG_DATA_HOME", QString::fromStdString(m_home.Path() + "/.local/share"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("LANG");
    env.remove("LC_ALL");
    if (!lang.isEmpty()) env.insert("LC_ALL", lang);
    p.setProcessEnvironment(env);
    p.start(QUORVIN_BINARY, args);
    if (!p.waitForFinished(boundMs)) return {-1, {}, "no end within " + QString::number(boundMs) + " ms"};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
  }
  QJsonObject State(QStringList args, const QString& lang = {}, int boundMs = 60000) const {
    const std::string file = m_home.File("state.json");
    ::unlink(file.c_str());
    args << "--state" << QString::fromStdString(file);
    const RunResult r = Start(args, lang, boundMs);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(QByteArray::fromStdString(test::ReadFile(file))).object();
  }
  std::string SettingsFile() const { return m_config + "/Quorvin/quorvin.conf"; }
  const test::TempDir& Home() const { return m_home; }

private:
  test::TempDir m_home;
  std::string m_config;
};

}  // namespace

TEST(Scripting, VersionAndHelpAnswerWithoutStarting) {
  ProgramRun run;
  const RunResult v = run.Start({"--version"});
  EXPECT_EQ(v.exitCode, 0);
  EXPECT_EQ(v.out.trimmed(), "Quorvin Version 1.3.0");
  const RunResult h = run.Start({"--help"});
  EXPECT_EQ(h.exitCode, 0);
  EXPECT_TRUE(h.out.contains("--screenshot"));
}

TEST(Scripting, FirstRunShowsTheFolderViewAndStoresEveryValue) {
  ProgramRun run;
  const QJsonObject s = run.State({"--geometry", "900x700"});
  EXPECT_EQ(s["viewKind"].toInt(), 0);
  EXPECT_TRUE(s["explorer"].toBool());
  EXPECT_FALSE(s["fullScreen"].toBool());
  EXPECT_EQ(s["zoomText"].toString(), "100%");
  EXPECT_EQ(s["filterCmd"].toInt(), 32824);
  EXPECT_EQ(s["window"].toObject()["width"].toInt(), 900);
  EXPECT_EQ(s["status"].toArray().size(), 3);
  EXPECT_TRUE(s["commands"].toObject()["57664"].toObject()["enabled"].toBool());
  EXPECT_TRUE(s.contains("document"));

  QSettings ini(QString::fromStdString(run.SettingsFile()), QSettings::IniFormat);
  ini.beginGroup("Settings");
  EXPECT_GE(ini.childKeys().size(), 19);
  // The scripted size is for that run only.
  EXPECT_EQ(ini.value("Width").toInt(), 760);
  EXPECT_EQ(ini.value("Height").toInt(), 560);
}

TEST(Scripting, DisabledCommandsAreRefusedAndListed) {
  ProgramRun run;
  const QJsonObject s = run.State({"--command", "218", "--command", "32784", "--command", "57637"});
  const QJsonArray refused = s["refused"].toArray();
  EXPECT_TRUE(refused.contains(218));   // turn: no image shown
  EXPECT_TRUE(refused.contains(57637));  // paste: never
  EXPECT_FALSE(refused.contains(32784));
  EXPECT_FALSE(s["explorer"].toBool());  // the explorer toggle ran
}

TEST(Scripting, MalformedOptionsAndUnwritableOutputsFail) {
  ProgramRun run;
  for (const QStringList& args : {QStringList{"--geometry", "big"}, QStringList{"--wait-ms", "-5"},
                                  QStringList{"--command", "copy"}, QStringList{"--bogus"},
                                  QStringList{"--state", "/nonexistent/folder/state.json"},
                                  QStringList{"--screenshot", "/nonexistent/folder/shot.png"}, QStringList{"--state"}}) {
    const RunResult r = run.Start(args);
    EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
    EXPECT_FALSE(r.err.isEmpty()) << args.join(' ').toStdString();
  }
}

TEST(Scripting, GarbledSettingsAndAMissingPathStartNormally) {
  ProgramRun run;
  run.Home().Write(".config/Quorvin/quorvin.conf", std::string("\x01\x02[Settings\nWidth=\xff\n[[", 21));
  const QJsonObject s = run.State({run.Home().File("does not exist.jpg").c_str()});
  EXPECT_EQ(s["viewKind"].toInt(), 0);
  QSettings ini(QString::fromStdString(run.SettingsFile()), QSettings::IniFormat);
  EXPECT_EQ(ini.value("Settings/Height").toInt(), 560);
}

TEST(Scripting, ScreenshotIsAPicture) {
  ProgramRun run;
  const std::string shot = run.Home().File("shot.png");
  const RunResult r = run.Start({"--geometry", "640x480", "--screenshot", QString::fromStdString(shot)});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QImage img(QString::fromStdString(shot));
  EXPECT_EQ(img.size(), QSize(640, 480));
}

TEST(Scripting, PathsKeepTheirBytesFromTheCommandLine) {
  ProgramRun run;
  const std::string odd = run.Home().Write("odd dir/bad\xff\xfe name.txt", "one\ntwo\nthree\n");
  // QProcess takes QStrings, which cannot carry these bytes: the shell hands them over.
  for (bool select : {false, true}) {
    const std::string file = run.Home().File("state.json");
    std::vector<std::string> argv = {QUORVIN_BINARY};
    if (select) argv.push_back("--select");
    argv.push_back(odd);
    argv.push_back("--state");
    argv.push_back(file);
    std::string cmd = "cd '" + run.Home().Path() + "' && env HOME='" + run.Home().Path() + "' XDG_CONFIG_HOME='" +
                      run.Home().Path() + "/.config' QT_QPA_PLATFORM=offscreen";
    for (const std::string& a : argv) cmd += " '" + a + "'";
    cmd += " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const QJsonObject s = QJsonDocument::fromJson(QByteArray::fromStdString(test::ReadFile(file))).object();
    EXPECT_EQ(s["viewKind"].toInt(), 1) << (select ? "--select" : "file argument");
    EXPECT_EQ(s["document"].toObject()["lineCount"].toInt(), 3);
    EXPECT_TRUE(s["title"].toString().startsWith("Quorvin - bad"));
  }
}

TEST(Scripting, ADialogLeftOpenAtTheEndIsCancelled) {
  ProgramRun run;
  const QJsonObject s = run.State({"--command", "57664"});  // the About box, never answered
  EXPECT_TRUE(s["refused"].toArray().isEmpty());
  for (const char* id : {"57616", "57617", "57631", "218", "59393", "32811", "57608"}) EXPECT_TRUE(s["commands"].toObject().contains(id)) << id;
}

TEST(Scripting, CommandsAfterATreeSelectionReachTheShownView) {
  ProgramRun run;
  const std::string image = run.Home().File("pics/wide.png");
  run.Home().MakeDir("pics");
  ASSERT_TRUE(test::Quarters(64, 48).save(QString::fromStdString(image)));
  const std::string text = run.Home().Write("pics/notes.txt", "one\ntwo\nthree\n");
  const QJsonObject s = run.State({"--select", image.c_str(), "--key", "Ctrl+Shift+Left", "--key", "Ctrl+C",
                                   "--command", "57634", "--command", "32795", "--select", text.c_str(), "--key",
                                   "Ctrl+A", "--command", "32791", "--command", "57607"});
  // Save As and Print of a text have nobody to carry them out: refused, all else ran.
  EXPECT_EQ(s["refused"].toArray(), (QJsonArray{32791, 57607}));
  EXPECT_EQ(s["focus"].toString(), "tree");
  EXPECT_FALSE(s["commands"].toObject()["32791"].toObject()["enabled"].toBool());
  EXPECT_TRUE(s["commands"].toObject()["57634"].toObject()["enabled"].toBool()) << "Select All made a selection";

  const QJsonObject p = run.State({"--select", image.c_str(), "--key", "Ctrl+Shift+Left", "--command", "32795"});
  EXPECT_EQ(p["focus"].toString(), "view") << "the Shift key hands the keyboard to the picture";
  EXPECT_EQ(p["picture"].toObject()["imageSize"].toArray(), (QJsonArray{48, 64})) << "turned once";
  EXPECT_EQ(p["zoomText"].toString(), "150%");
  EXPECT_TRUE(p["refused"].toArray().isEmpty());
}

TEST(Scripting, ARecentFileThatCannotBeOpenedLeavesTheListAndADamagedSizeIsMadeSane) {
  ProgramRun run;
  const std::string kept = run.Home().Write("notes.txt", "one\ntwo\n");
  run.Home().Write(".config/Quorvin/quorvin.conf", "[Settings]\nWidth=-5\nHeight=99999\n[Recent%20File%20List]\nFile1=" +
                                                       run.Home().File("gone.txt") + "\nFile2=" + kept + "\n");
  const QJsonObject s = run.State({"--command", "57616"});
  ASSERT_EQ(s["messages"].toArray().size(), 1);
  EXPECT_TRUE(s["messages"].toArray()[0].toString().contains("gone.txt"));
  EXPECT_TRUE(s["commands"].toObject()["57616"].toObject()["enabled"].toBool());
  EXPECT_FALSE(s["commands"].toObject()["57617"].toObject()["enabled"].toBool()) << "one entry left";
  const QJsonObject window = s["window"].toObject();
  EXPECT_EQ(window["storedWidth"].toInt(), 320) << "at least the minimum";
  EXPECT_GE(window["storedHeight"].toInt(), 240);
  EXPECT_LT(window["storedHeight"].toInt(), 99999) << "at most the screen";
  EXPECT_FALSE(s["title"].toString().endsWith(" - "));

  QSettings ini(QString::fromStdString(run.SettingsFile()), QSettings::IniFormat);
  EXPECT_EQ(ini.value("Recent File List/File1").toString().toStdString(), kept);
  EXPECT_FALSE(ini.contains("Recent File List/File2"));
  EXPECT_EQ(ini.value("Settings/Width").toInt(), 320) << "the damaged value is not written back";
  EXPECT_LT(ini.value("Settings/Height").toInt(), 99999);
}

TEST(Scripting, AHiddenBarStaysHiddenAcrossViewsFullScreenAndRuns) {
  ProgramRun run;
  const std::string image = run.Home().File("wide.png");
  ASSERT_TRUE(test::Quarters(64, 48).save(QString::fromStdString(image)));
  const std::string text = run.Home().Write("notes.txt", "one\ntwo\n");
  const QJsonArray hidden{false, false, false, false};
  const QJsonObject s = run.State({"--command", "59392", "--command", "59393", "--select", image.c_str(), "--command",
                                   "32810", "--command", "32810", "--select", text.c_str(), "--select", image.c_str()});
  EXPECT_EQ(s["viewKind"].toInt(), 2);
  EXPECT_EQ(s["bars"].toArray(), hidden);
  EXPECT_FALSE(s["statusBar"].toBool());
  EXPECT_FALSE(s["commands"].toObject()["59392"].toObject()["checked"].toBool());
  EXPECT_FALSE(s["commands"].toObject()["59393"].toObject()["checked"].toBool());

  // The next start keeps the choice; showing the tool bars again brings the image's bars.
  const QJsonObject again = run.State({"--select", image.c_str(), "--state", run.Home().File("before.json").c_str(),
                                       "--command", "59392"});
  const QJsonObject before =
      QJsonDocument::fromJson(QByteArray::fromStdString(test::ReadFile(run.Home().File("before.json")))).object();
  EXPECT_EQ(before["bars"].toArray(), hidden);
  EXPECT_EQ(again["bars"].toArray(), (QJsonArray{true, true, true, true}));
  EXPECT_TRUE(again["commands"].toObject()["59392"].toObject()["checked"].toBool());
  EXPECT_FALSE(again["statusBar"].toBool());
}

// Named pipes with the names of every kind Quorvin reads. Opening one blocks until a writer
// comes, so any reader that opened it would hang the program for good.
TEST(Scripting, PipesOfEveryKindAreRefusedAtOnce) {
  ProgramRun run;
  const std::string dir = run.Home().MakeDir("pipes");
  const char* names[] = {"a.png", "b.jpg", "c.cur", "d.ico", "e.tga", "f.gif", "t.txt", "m.m3u", "x.lnk", "y.desktop"};
  for (const char* name : names) ASSERT_EQ(::mkfifo((dir + "/" + name).c_str(), 0600), 0) << name;
  // Far below "never", well above a start-up of the instrumented build.
  constexpr int kBoundMs = 30000;

  // Shortcuts are listed with every file shown.
  const QString allFiles = "32823";
  // The folder view: every cell listed, none read.
  const QJsonObject folder = run.State({"--command", allFiles, "--select", QString::fromStdString(dir)}, {}, kBoundMs);
  EXPECT_EQ(folder["viewKind"].toInt(), 0);
  EXPECT_EQ(folder["folder"].toObject()["cells"].toInt(), int(std::size(names)));

  // Selected in the tree: a viewable kind says it cannot be opened, a shortcut keeps the
  // selection, a playlist is refused by the media device.
  for (const char* name : names) {
    const std::string path = dir + "/" + name;
    const QJsonObject s = run.State({"--command", allFiles, "--select", QString::fromStdString(path)}, {}, kBoundMs);
    EXPECT_EQ(s["tree"].toObject()["selectedPath"].toString().toStdString(), path) << name;
    const QString messages = QJsonDocument(s["messages"].toArray()).toJson();
    const bool shortcut = std::string(name).find(".lnk") != std::string::npos ||
                          std::string(name).find(".desktop") != std::string::npos;
    if (shortcut) EXPECT_EQ(s["messages"].toArray().size(), 0) << name;
    else EXPECT_FALSE(messages.isEmpty() || s["messages"].toArray().isEmpty()) << name;
  }

  // A playlist whose entry is a pipe: refused as soon as the entry is reached, not after the
  // device's own wait for a file that never loads.
  ASSERT_EQ(::mkfifo((dir + "/entry.mp3").c_str(), 0600), 0);
  run.Home().Write("list.m3u", "#EXTM3U\n" + dir + "/entry.mp3\n");
  constexpr int kPlaylistBoundMs = 12000;
  const QJsonObject list = run.State({"--select", QString::fromStdString(run.Home().File("list.m3u"))}, {}, kPlaylistBoundMs);
  EXPECT_FALSE(list["messages"].toArray().isEmpty());

  // The recent-file list at start-up, and a settings file that is a pipe itself.
  run.Home().Write(".config/Quorvin/quorvin.conf", "[Recent File List]\nFile1=" + dir + "/a.png\n");
  const QJsonObject recent = run.State({}, {}, kBoundMs);
  EXPECT_EQ(recent["tree"].toObject()["selectedPath"].toString().toStdString(), dir);
  ::unlink(run.SettingsFile().c_str());
  ASSERT_EQ(::mkfifo(run.SettingsFile().c_str(), 0600), 0);
  const QJsonObject piped = run.State({}, {}, kBoundMs);
  EXPECT_EQ(piped["viewKind"].toInt(), 0);
  struct stat st {};
  ASSERT_EQ(::stat((run.SettingsFile() + ".damaged").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(::stat(run.SettingsFile().c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

// Two shortcuts whose working folders name each other: the selection stays where it began.
TEST(Scripting, ShortcutsNamingEachOtherEndAtTheFirst) {
  ProgramRun run;
  const std::string a = run.Home().File("a.desktop"), b = run.Home().File("b.desktop");
  run.Home().Write("a.desktop", "[Desktop Entry]\nType=Application\nName=A\nExec=true\nPath=" + b + "\n");
  run.Home().Write("b.desktop", "[Desktop Entry]\nType=Application\nName=B\nExec=true\nPath=" + a + "\n");
  for (const std::string& start : {a, b}) {
    const QJsonObject s = run.State({"--command", "32823", "--select", QString::fromStdString(start)});
    EXPECT_EQ(s["tree"].toObject()["selectedPath"].toString().toStdString(), start);
  }
}

// After "--" a name that looks like an option is a path like any other.
TEST(Scripting, DoubleDashEndsTheOptions) {
  ProgramRun run;
  const std::string odd = run.Home().Write("--command=57665.txt", "one\ntwo\n");
  ASSERT_EQ(::chdir(run.Home().Path().c_str()), 0);  // the name is given as typed, relative
  const std::string file = run.Home().File("state.json");
  const RunResult r = run.Start({"--state", QString::fromStdString(file), "--", "--command=57665.txt"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject s = QJsonDocument::fromJson(QByteArray::fromStdString(test::ReadFile(file))).object();
  EXPECT_EQ(s["viewKind"].toInt(), 1);
  EXPECT_EQ(s["document"].toObject()["shownPath"].toString().toStdString(), odd);
  EXPECT_EQ(run.Start({"--command=57665.txt"}).exitCode, 2);  // without "--" it is an option
}

// The dialogs written in Japanese speak English under an English locale, and stay as
// written under a Japanese one; the state names the dialog on top and its texts.
TEST(Scripting, DialogTextsFollowTheLocale) {
  const struct {
    const char* command;
    const char* lang;
    const char* title;
    std::vector<const char*> texts;
  } cases[] = {
      {"32838", "C.UTF-8", "Convert Files",
       {"Folders", "Size", "Flip and Rotate", "JPEG Settings", "Source:", "Include subfolders", "Keep the aspect ratio",
        "Quality:", "Horizontal", "Cancel"}},
      {"32838", "ja_JP.UTF-8", "Convert Files", {"フォルダ選択", "サイズ", "反転と回転", "JPGファイルの設定", "キャンセル"}},
      {"32781", "C.UTF-8", "Option", {"File Types", "Select All", "Clear", "Change...", "Cancel"}},
      {"32781", "ja_JP.UTF-8", "Option", {"ファイル関連", "全て選択", "クリア", "変更", "キャンセル"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.lang);
    ProgramRun run;
    const QJsonObject dialog = run.State({"--command", c.command}, c.lang)["dialog"].toObject();
    EXPECT_EQ(dialog["title"].toString(), c.title);
    QStringList shown;
    for (const QJsonValue& t : dialog["texts"].toArray()) shown << t.toString();
    for (const char* text : c.texts) EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;
    // Every text of the English set is English.
    if (std::string(c.lang) == "C.UTF-8")
      for (const QString& text : shown)
        for (QChar ch : text) EXPECT_LT(ch.unicode(), 0x80) << text.toStdString();
  }
}

// What a file manager or a user hands over: a file:// URI, a path that is gone, several paths.
TEST(Scripting, CommandLinePathsAreOpenedOrAnswered) {
  ProgramRun run;
  const std::string text = run.Home().Write("notes dir/a b.txt", "one\ntwo\n");
  const std::string uri = "file://" + QUrl::fromLocalFile(QString::fromStdString(text)).toEncoded(QUrl::RemoveScheme).toStdString();
  QJsonObject s = run.State({QString::fromStdString(uri)});
  EXPECT_EQ(s["viewKind"].toInt(), 1) << uri;
  EXPECT_EQ(s["document"].toObject()["lineCount"].toInt(), 2);
  EXPECT_TRUE(s["messages"].toArray().isEmpty());

  const std::string missing = run.Home().File("notes dir/gone/b.jpg");
  s = run.State({QString::fromStdString(missing)});
  EXPECT_EQ(s["viewKind"].toInt(), 0);
  EXPECT_EQ(s["tree"].toObject()["selectedPath"].toString().toStdString(), run.Home().File("notes dir"));
  ASSERT_EQ(s["messages"].toArray().size(), 1);
  EXPECT_TRUE(s["messages"][0].toString().contains("does not exist")) << s["messages"][0].toString().toStdString();

  s = run.State({QString::fromStdString(text), QString::fromStdString(missing), "second.png"});
  EXPECT_EQ(s["viewKind"].toInt(), 1);
  ASSERT_EQ(s["messages"].toArray().size(), 1);
  const QString said = s["messages"][0].toString();
  EXPECT_TRUE(said.contains("not opened") && said.contains(QString::fromStdString(missing)) && said.contains("second.png"))
      << said.toStdString();

  // Files that exist but that the tree does not list, named on the command line or selected
  // by a script: their folder is shown and a message says why.
  const std::string json = run.Home().Write("notes dir/data.json", "{}");
  const std::string archive = run.Home().Write("notes dir/old.zip", "PK");
  for (const QStringList& args : {QStringList{QString::fromStdString(json)},
                                  QStringList{"--select", QString::fromStdString(archive)}}) {
    s = run.State(args);
    EXPECT_EQ(s["tree"].toObject()["selectedPath"].toString().toStdString(), run.Home().File("notes dir"))
        << args.join(' ').toStdString();
    ASSERT_EQ(s["messages"].toArray().size(), 1) << args.join(' ').toStdString();
    EXPECT_TRUE(s["messages"][0].toString().contains("not a kind of file")) << s["messages"][0].toString().toStdString();
  }
  // A kind the filter in force leaves out widens the filter instead.
  s = run.State({"--command", "32820", "--select", QString::fromStdString(text)});
  EXPECT_EQ(s["viewKind"].toInt(), 1);
  EXPECT_TRUE(s["messages"].toArray().isEmpty());
}

// The keys people expect from other viewers, typed as a user does: picture shown, focus
// moved to it with F6, and the keys that were there before keep their meaning.
TEST(Scripting, ViewerKeysTurnPagesZoomAndLeave) {
  ProgramRun run;
  run.Home().MakeDir("pics");
  for (const char* name : {"a.png", "b.png", "c.png"}) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    ASSERT_TRUE(img.save(QString::fromStdString(run.Home().File(std::string("pics/") + name)), "PNG"));
  }
  const QString a = QString::fromStdString(run.Home().File("pics/a.png"));
  const auto shown = [](const QJsonObject& s) { return s["document"].toObject()["shownPath"].toString(); };
  QJsonObject s = run.State({"--select", a, "--key", "F6", "--key", "Space", "--key", "PgDown"});
  EXPECT_TRUE(shown(s).endsWith("/pics/c.png")) << shown(s).toStdString();
  s = run.State({"--select", a, "--key", "F6", "--key", "Right", "--key", "PgUp", "--key", "Right", "--key", "Left"});
  EXPECT_TRUE(shown(s).endsWith("/pics/a.png")) << shown(s).toStdString();
  s = run.State({"--select", a, "--key", "F6", "--key", "Ctrl++", "--key", "Ctrl++"});
  const QString zoomed = s["zoomText"].toString();
  s = run.State({"--select", a, "--key", "F6", "--key", "Ctrl++", "--key", "Ctrl+0"});
  EXPECT_NE(zoomed, s["zoomText"].toString());
  EXPECT_EQ(s["picture"].toObject()["scale"].toDouble(), 1.0);
  s = run.State({"--select", a, "--key", "F6", "--key", "F11"});
  EXPECT_TRUE(s["fullScreen"].toBool());
  // Ctrl+Q ends the run at once, as File -> Exit does: no state is written after it.
  const RunResult r = run.Start({"--key", "Ctrl+Q", "--state", QString::fromStdString(run.Home().File("after.json"))});
  EXPECT_EQ(r.exitCode, 0);
  struct stat st {};
  EXPECT_NE(::stat(run.Home().File("after.json").c_str(), &st), 0) << "Ctrl+Q did not end the program";
}


// The file-type page worked with the keys, in either language: the ticked types offer
// "Open with Quorvin", an unticked one no longer does, and the user's default stays first.
TEST(Scripting, OptionsTickAndUntickATypeFromTheKeyboard) {
  for (const char* lang : {"C.UTF-8", "ja_JP.UTF-8"}) {
    SCOPED_TRACE(lang);
    ProgramRun run;
    run.Home().Write(".config/mimeapps.list", "[Default Applications]\ntext/plain=editor.desktop\n");
    const std::string list = run.Home().File(".config/mimeapps.list");
    const auto line = [&](const std::string& type) {
      const std::string text = test::ReadFile(list);
      const size_t at = text.find("\n" + type + "=", text.find("[Added Associations]"));
      return at == std::string::npos ? std::string() : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    };
    // The list opens with the keyboard on the path; two tabs reach the first type, "txt".
    const std::string seen = run.Home().File("seen.json");
    const QStringList untick = {"--command", "32781", "--key", "Tab", "--key", "Tab", "--state", QString::fromStdString(seen),
                                "--key", "Space", "--key", "Return"};
    QJsonObject s = run.State(untick, lang);
    const QJsonObject before = QJsonDocument::fromJson(QByteArray::fromStdString(test::ReadFile(seen))).object();
    EXPECT_EQ(before["dialog"].toObject()["focus"].toString(), "CColumnSortList") << "the keys did not reach the list";
    EXPECT_TRUE(s["dialog"].toObject().isEmpty()) << "the sheet did not close with OK: "
                                                   << QJsonDocument(s["dialog"].toObject()).toJson().toStdString();
    EXPECT_EQ(line("text/plain").find("quorvin-open-with.desktop"), std::string::npos) << line("text/plain");
    EXPECT_NE(line("image/png").find("quorvin-open-with.desktop"), std::string::npos) << line("image/png");
    s = run.State(untick, lang);  // the same keys tick it again
    EXPECT_NE(line("text/plain").find("quorvin-open-with.desktop"), std::string::npos) << line("text/plain");
    EXPECT_NE(test::ReadFile(list).find("[Default Applications]\ntext/plain=editor.desktop\n"), std::string::npos);
  }
}
