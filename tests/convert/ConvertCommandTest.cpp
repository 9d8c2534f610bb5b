// `quorvin --convert`: the options it takes and refuses, and the built program run as a script
// would run it, without a display: outputs, taken names, relative folders, exit codes, Ctrl+C.

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "ConvertHelpers.h"
#include "convert/ConvertCommand.h"
#include "support/TestSupport.h"

using namespace convert_test;

namespace {

std::vector<std::string> Args(std::initializer_list<std::string> rest) {
  std::vector<std::string> args = {"quorvin"};
  args.insert(args.end(), rest);
  return args;
}

std::string Cwd() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? buf : "";
}

struct RunResult {
  int exitCode = -1;
  std::string out, err;
};

// The built program with a home of its own and no display of any kind.
class CConvertProcess {
public:
  explicit CConvertProcess(const std::string& cwd) : m_cwd(cwd) {}
  QProcess& Start(const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LC_ALL", "LC_MESSAGES"})
      env.remove(var);
    env.insert("HOME", QString::fromStdString(m_home.Path()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(m_home.File(".config")));
    m_process.setProcessEnvironment(env);
    m_process.setWorkingDirectory(QString::fromStdString(m_cwd));
    m_process.start(QUORVIN_BINARY, QStringList{"--convert"} + args);
    return m_process;
  }
  RunResult Finish() {
    m_process.waitForFinished(60000);
    return {m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1,
            m_process.readAllStandardOutput().toStdString(), m_process.readAllStandardError().toStdString()};
  }
  RunResult operator()(const QStringList& args) {
    Start(args);
    return Finish();
  }

private:
  std::string m_cwd;
  test::TempDir m_home;
  QProcess m_process;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(ConvertCommand, OptionsAreReadOrRefused) {
  test::TempDir dir;
  const std::string src = dir.MakeDir("src");
  const struct {
    std::vector<std::string> args;
    const char* error;  // part of the message, empty when the options are good
  } rows[] = {
      {Args({"--convert"}), "--convert needs a value"},
      {Args({"--convert", src}), "--to needs the destination folder"},
      {Args({"--convert", src, "--to", ""}), "--to needs the destination folder"},
      {Args({"--convert", src, "--to", "o", "--format", "tga"}), "unknown format tga"},
      {Args({"--convert", src, "--to", "o", "--scale", "0"}), "--scale takes a percentage"},
      {Args({"--convert", src, "--to", "o", "--scale", "5o"}), "--scale takes a percentage"},
      {Args({"--convert", src, "--to", "o", "--size", "800"}), "--size takes WIDTHxHEIGHT"},
      {Args({"--convert", src, "--to", "o", "--size", "800x0"}), "--size takes WIDTHxHEIGHT"},
      {Args({"--convert", src, "--to", "o", "--scale", "50", "--size", "8x6"}), "cannot be used together"},
      {Args({"--convert", src, "--to", "o", "--keep-ratio"}), "--keep-ratio goes with --size"},
      {Args({"--convert", src, "--to", "o", "--quality", "101"}), "--quality takes"},
      {Args({"--convert", src, "--to", "o", "--jobs", "0"}), "--jobs takes"},
      {Args({"--convert", src, "--to", "o", "--turn", "x"}), "--turn takes"},
      {Args({"--convert", src, "--to", "o", "--mirror=1"}), "--mirror takes no value"},
      {Args({"--convert", src, "--to", "o", "--bogus"}), "unknown option --bogus"},
      {Args({"--convert", src, "--to", "o", "stray"}), "unexpected argument stray"},
      {Args({"--convert", dir.File("missing"), "--to", "o"}), "no such folder"},
      {Args({"--convert=" + src + "/", "--to=o", "--format", "jpeg"}), ""},
  };
  for (const auto& r : rows) {
    const ConvertCommand cmd = ParseConvertCommand(r.args);
    if (*r.error) EXPECT_TRUE(Contains(cmd.error, r.error)) << r.error << " got: " << cmd.error;
    else EXPECT_EQ(cmd.error, "");
  }

  const ConvertCommand cmd =
      ParseConvertCommand(Args({"--convert", src, "--to", "out/x", "--format", "tif", "--subfolders", "--size",
                                "800x600", "--keep-ratio", "--mirror", "--turn", "-1", "--quality", "85", "--jobs", "3",
                                "--overwrite"}));
  ASSERT_EQ(cmd.error, "");
  const ConvertOptions& o = cmd.options;
  EXPECT_EQ(o.strSourceFolder, src);
  EXPECT_EQ(o.strDestFolder, Cwd() + "/out/x");  // relative: below the working folder
  EXPECT_EQ(o.strTargetExt, "tif");
  EXPECT_TRUE(o.bSubfolders && o.bBySize && o.bKeepRatio && o.bMirrorH && o.bOverwrite);
  EXPECT_FALSE(o.bMirrorV);
  EXPECT_EQ(o.nWidth, 800);
  EXPECT_EQ(o.nHeight, 600);
  EXPECT_EQ(o.nTurns, 3);
  EXPECT_EQ(cmd.nQuality, 85);
  EXPECT_EQ(o.nJobs, 3);
  // Without options: each file's own format, only the folder itself, as large as it was.
  const ConvertOptions d = ParseConvertCommand(Args({"--convert", src, "--to", "o"})).options;
  EXPECT_TRUE(d.strTargetExt.empty());
  EXPECT_FALSE(d.bSubfolders || d.bBySize || d.bOverwrite);
  EXPECT_EQ(d.fScale, 1.0f);
}

TEST(ConvertCommand, ProgressLineShowsPercentRateAndTimeLeft) {
  EXPECT_EQ(FormatProgressLine(5, 20, 2.0, 10), "[##........]  25%  5/20  2.5 files/s  ETA 0:06");
  EXPECT_EQ(FormatProgressLine(20, 20, 4.0, 10), "[##########] 100%  20/20  5.0 files/s  ETA 0:00");
  EXPECT_EQ(FormatProgressLine(0, 3, 0.0, 4), "[....]   0%  0/3  0.0 files/s  ETA --:--");
}

TEST(ConvertCommand, ConvertsWithoutADisplayAndKeepsWhatIsThere) {
  test::TempDir dir;
  dir.MakeDir("src/sub");
  ASSERT_TRUE(WritePicture(dir.File("src/q.png"), 40, 30));
  ASSERT_TRUE(WritePicture(dir.File("src/sub/r.jpg"), 40, 30));
  // A name that is no valid UTF-8, with a space and a quote.
  const std::string odd = dir.File("src/caf\xe9 'x'.png");
  ASSERT_TRUE(WritePicture(dir.File("src/plain.png"), 40, 30));
  ASSERT_EQ(std::rename(dir.File("src/plain.png").c_str(), odd.c_str()), 0);
  CConvertProcess convert(dir.Path());
  const QStringList args = {"src", "--to", "relout", "--format", "png", "--subfolders", "--scale", "50",
                            "--mirror", "--turn", "1"};
  RunResult r = convert(args);
  ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
  EXPECT_TRUE(Contains(r.out, "converted q.png -> " + dir.File("relout/q.png"))) << r.out;
  EXPECT_TRUE(Contains(r.out, "converted caf\xe9 'x'.png -> ")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Converted 3, skipped 0, failed 0")) << r.out;
  for (const std::string& out : {dir.File("relout/q.png"), dir.File("relout/sub/r.png"),
                                 dir.File("relout/caf\xe9 'x'.png")}) {
    QImage img;
    ASSERT_TRUE(img.loadFromData(QByteArray::fromStdString(test::ReadFile(out)))) << out;
    // Halved, mirrored and then turned once to the right.
    EXPECT_EQ(img.size(), QSize(15, 20)) << out;
    EXPECT_EQ(Corners(img), "gbrg") << out;
  }

  // A second run finds every name taken: nothing is replaced, and the exit code says so.
  const std::string before = test::ReadFile(dir.File("relout/q.png"));
  ASSERT_TRUE(WritePicture(dir.File("src/new.png"), 8, 8));
  r = convert(args);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Contains(r.out, "skipped q.png: a file of that name already exists")) << r.out;
  EXPECT_TRUE(Contains(r.out, "converted new.png")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Converted 1, skipped 3, failed 0")) << r.out;
  EXPECT_EQ(test::ReadFile(dir.File("relout/q.png")), before);

  // --overwrite replaces them; the sources stay as they were.
  const std::string source = test::ReadFile(dir.File("src/q.png"));
  r = convert({"src", "--to", "relout", "--format", "png", "--subfolders", "--overwrite"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(QImage(QString::fromStdString(dir.File("relout/q.png"))).size(), QSize(40, 30));
  EXPECT_EQ(test::ReadFile(dir.File("src/q.png")), source);
}

TEST(ConvertCommand, NoFilesBadFilesAndBadOptionsHaveTheirExitCodes) {
  test::TempDir dir;
  dir.MakeDir("empty");
  dir.Write("bad/broken.jpg", "not a picture");
  CConvertProcess convert(dir.Path());
  RunResult r = convert({"empty", "--to", "out"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Contains(r.out, "No image files were found in " + dir.File("empty"))) << r.out;
  r = convert({"bad", "--to", "out"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Contains(r.out, "failed broken.jpg: the picture could not be read")) << r.out;
  r = convert({"empty", "--to", "out", "--scale", "-5"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(Contains(r.err, "--scale takes a percentage")) << r.err;
  r = convert({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(Contains(r.out, "--keep-ratio")) << r.out;
}

TEST(ConvertCommand, CtrlCFinishesTheFileInHandAndStops) {
  test::TempDir dir;
  dir.MakeDir("src");
  constexpr int COUNT = 40;
  for (int i = 0; i < COUNT; ++i) ASSERT_TRUE(WritePicture(dir.File("src/p" + std::to_string(i) + ".png"), 900, 900));
  CConvertProcess convert(dir.Path());
  QProcess& p = convert.Start({"src", "--to", "out", "--format", "bmp", "--jobs", "1"});
  ASSERT_TRUE(p.waitForStarted());
  std::string seen;
  while (!Contains(seen, "converted") && p.state() == QProcess::Running) {
    p.waitForReadyRead(5000);
    seen += p.readAllStandardOutput().toStdString();
  }
  ::kill(pid_t(p.processId()), SIGINT);
  RunResult r = convert.Finish();
  r.out = seen + r.out;
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_TRUE(Contains(r.out, "(cancelled)")) << r.out;
  std::vector<std::string> written;
  int lines = 0;
  for (size_t at = r.out.find("converted "); at != std::string::npos; at = r.out.find("converted ", at + 1)) ++lines;
  for (int i = 0; i < COUNT; ++i) {
    const std::string out = dir.File("out/p" + std::to_string(i) + ".bmp");
    if (test::ReadFile(out).empty()) continue;
    written.push_back(out);
    EXPECT_FALSE(QImage(QString::fromStdString(out)).isNull()) << out << " is whole";
  }
  EXPECT_LT(int(written.size()), COUNT);
  EXPECT_EQ(int(written.size()), lines);
}
