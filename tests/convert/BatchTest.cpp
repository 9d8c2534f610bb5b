// The batch run below the sheet: which files it takes, where it writes them, the messages it
// sends, cancel, and the failures that stop it or let it go on.

#include <gtest/gtest.h>

#include <QImageReader>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "ConvertHelpers.h"
#include "convert/BatchConversion.h"
#include "app/PathServices.h"
#include "convert/ConvertFiles.h"
#include "platform/fileio/AtomicFile.h"
#include "support/TestSupport.h"

using namespace convert_test;

namespace {

struct Message {
  int id;
  long long param;
  std::string text;
};

struct Recorder {
  std::vector<Message> messages;
  std::function<void(const Message&)> onMessage;
  ConvertSender Sender() {
    return [this](int m, long long p, const std::string& t) {
      messages.push_back({m, p, t});
      if (onMessage) onMessage(messages.back());
    };
  }
  std::vector<std::string> Texts(int id) const {
    std::vector<std::string> out;
    for (const Message& m : messages)
      if (m.id == id) out.push_back(m.text);
    return out;
  }
};

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

QByteArray FormatOf(const std::string& path) { return QImageReader(QString::fromStdString(path)).format(); }

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

TEST(ConvertPaths, OutputPathRules) {
  const struct {
    const char *src, *dst, *file, *ext, *out;
  } rows[] = {
      {"/src", "/out", "/src/a.jpg", "jpg", "/out/a.jpg"},
      {"/src", "/out", "/src/sub/b.png", "jpg", "/out/sub/b.jpg"},
      {"/src", "/out", "/src/sub/b.png", "", "/out/sub/b.png"},
      {"/src", "/out", "/src/photo.tar.jpg", "png", "/out/photo.tar.png"},
      {"/src/", "/out", "/src/x/y/c.bmp", "gif", "/out/x/y/c.gif"},
      {"/src", "/out/", "/src/a.jpg", "", "/out/a.jpg"},
      {"/", "/out", "/x/a.jpg", "png", "/out/x/a.png"},
      {"/src", "/", "/src/a.jpg", "png", "/a.png"},
  };
  for (const auto& r : rows) EXPECT_EQ(BuildOutputPath(r.src, r.dst, r.file, r.ext), r.out) << r.src << " " << r.file;
  EXPECT_EQ(RelativePath("/src", "/src/a/b.jpg"), "a/b.jpg");
  EXPECT_EQ(RelativePath("/src/", "/src/a/b.jpg"), "a/b.jpg");
}

TEST(ConvertPaths, MakeOutputPathCreatesTheFoldersOrFails) {
  test::TempDir dir;
  std::string out, reason;
  ASSERT_TRUE(MakeOutputPath("/src", dir.File("new/deep"), "/src/sub/a.jpg", "png", out, &reason)) << reason;
  EXPECT_EQ(out, dir.File("new/deep/sub/a.png"));
  struct stat st {};
  EXPECT_TRUE(::stat(dir.File("new/deep/sub").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  EXPECT_FALSE(MakeOutputPath("/src", "", "/src/a.jpg", "png", out, &reason));
  const std::string locked = dir.MakeDir("locked");
  ::chmod(locked.c_str(), 0555);
  test::AsOrdinaryUser user;
  if (!user.Active()) GTEST_SKIP();
  EXPECT_FALSE(MakeOutputPath("/src", locked + "/x", "/src/a.jpg", "png", out, &reason));
  EXPECT_FALSE(reason.empty());
}

TEST(ConvertBatch, ConvertsAFolderTreeIntoTheTarget) {
  test::TempDir dir;
  const std::string src = dir.MakeDir("src"), out = dir.File("out");
  ASSERT_TRUE(WritePicture(dir.File("src/a.jpg"), 30, 20));
  dir.MakeDir("src/sub");
  ASSERT_TRUE(WritePicture(dir.File("src/sub/b.png"), 30, 20));
  ASSERT_TRUE(WritePicture(dir.File("src/c.tif"), 30, 20, "tiff"));
  ASSERT_TRUE(WritePicture(dir.File("src/d.gif"), 30, 20, "gif"));
  dir.Write("src/notes.txt", "text");

  ConvertOptions o;
  o.strSourceFolder = src;
  o.strDestFolder = out;
  o.strTargetExt = "jpg";
  Recorder rec;
  BatchResult r = RunBatchConversion(o, 70, rec.Sender());
  EXPECT_EQ(r.nListed, 3);
  EXPECT_EQ(r.nConverted, 3);
  EXPECT_TRUE(r.problems.empty());
  for (const char* f : {"out/a.jpg", "out/sub/b.jpg", "out/c.jpg"}) EXPECT_EQ(FormatOf(dir.File(f)), "jpeg") << f;
  EXPECT_FALSE(Exists(dir.File("out/d.jpg")));  // GIF files are never taken
  EXPECT_EQ(Sorted(rec.Texts(WM_CONVERT_FROM)), (std::vector<std::string>{"a.jpg", "c.tif", "sub/b.png"}));
  EXPECT_EQ(rec.Texts(WM_CONVERT_FROM), rec.Texts(WM_CONVERT_TO));
  ASSERT_FALSE(rec.messages.empty());
  EXPECT_EQ(rec.messages.front().id, WM_CONVERT_START);
  EXPECT_EQ(rec.messages.front().param, 3);
  EXPECT_EQ(rec.messages.back().id, WM_CONVERT_END);
  EXPECT_EQ(rec.messages.back().text, out);
  // Per file: position, from, to, redraw.
  EXPECT_EQ(rec.messages[1].id, WM_CONVERT_POS);
  EXPECT_EQ(rec.messages[1].param, 1);
  EXPECT_EQ(rec.messages[4].id, WM_CONVERT_REDRAW);
  EXPECT_EQ(rec.messages[5].param, 2);

  // Keeping the format takes only what can be written back: TIFF now, still no GIF.
  ConvertOptions keep = o;
  keep.strTargetExt.clear();
  keep.strDestFolder = dir.File("kept");
  keep.bSubfolders = false;
  r = RunBatchConversion(keep, 70, Recorder().Sender());
  EXPECT_EQ(r.nConverted, 2);
  EXPECT_EQ(FormatOf(dir.File("kept/a.jpg")), "jpeg");
  EXPECT_EQ(FormatOf(dir.File("kept/c.tif")), "tiff");
  EXPECT_FALSE(Exists(dir.File("kept/d.gif")));
  EXPECT_FALSE(Exists(dir.File("kept/sub")));
}

TEST(ConvertBatch, EmptyOrMissingSourceSendsStartAndEndOnly) {
  test::TempDir dir;
  for (const std::string& source : {dir.MakeDir("empty"), dir.File("missing"), std::string()}) {
    ConvertOptions o;
    o.strSourceFolder = source;
    o.strDestFolder = dir.File("out");
    Recorder rec;
    RunBatchConversion(o, 60, rec.Sender());
    ASSERT_EQ(rec.messages.size(), 2u) << source;
    EXPECT_EQ(rec.messages[0].id, WM_CONVERT_START);
    EXPECT_EQ(rec.messages[0].param, 0);
    EXPECT_EQ(rec.messages[1].id, WM_CONVERT_END);
  }
}

TEST(ConvertBatch, CancelDuringTheThirdFileFinishesWhatIsInHand) {
  test::TempDir dir;
  dir.MakeDir("src");
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(WritePicture(dir.File("src/p" + std::to_string(i) + ".png"), 8, 8));
  // One worker: files 1 to 3 are written, no other. Four: the files already started finish too.
  for (int jobs : {1, 4}) {
    ConvertOptions o;
    o.strSourceFolder = dir.File("src");
    o.strDestFolder = dir.File("out" + std::to_string(jobs));
    o.strTargetExt = "bmp";
    o.nJobs = jobs;
    Recorder rec;
    rec.onMessage = [](const Message& m) {
      if (m.id == WM_CONVERT_POS && m.param == 3) g_bConvertCancel = 1;
    };
    const BatchResult r = RunBatchConversion(o, 60, rec.Sender());
    g_bConvertCancel = 0;
    const std::vector<std::string> done = rec.Texts(WM_CONVERT_FROM);
    if (jobs == 1) EXPECT_EQ(done.size(), 3u);
    EXPECT_GE(done.size(), 3u) << jobs;
    EXPECT_LE(done.size(), size_t(2 + jobs)) << jobs;
    EXPECT_EQ(r.nConverted, int(done.size())) << jobs;
    EXPECT_TRUE(r.bCancelled);
    std::vector<std::string> listed;
    CollectImageFiles(o.strSourceFolder, listed, false, false);
    for (size_t i = 0; i < listed.size(); ++i) {
      const std::string name = GetFileNameOfPath(listed[i]);
      // The files told about are the first of the list, and exactly the ones written.
      EXPECT_EQ(i < done.size(), i < done.size() && done[i] == name) << jobs << " " << name;
      EXPECT_EQ(Exists(o.strDestFolder + "/" + name.substr(0, name.size() - 3) + "bmp"), i < done.size())
          << jobs << " " << name;
    }
    EXPECT_EQ(rec.messages.back().id, WM_CONVERT_END);
  }
}

TEST(ConvertBatch, SourcesAreNeverWrittenOver) {
  test::TempDir dir;
  dir.MakeDir("src");
  ASSERT_TRUE(WritePicture(dir.File("src/a.jpg"), 16, 16));
  ASSERT_TRUE(WritePicture(dir.File("src/a.png"), 16, 16));
  const std::string jpg = test::ReadFile(dir.File("src/a.jpg")), png = test::ReadFile(dir.File("src/a.png"));
  ConvertOptions o;
  o.strSourceFolder = o.strDestFolder = dir.File("src");
  // Keeping the format into the same folder, and a.png -> a.jpg onto another source.
  for (const char* ext : {"", "jpg"}) {
    o.strTargetExt = ext;
    const BatchResult r = RunBatchConversion(o, 60, Recorder().Sender());
    EXPECT_EQ(r.nConverted, 0) << ext;
    EXPECT_EQ(r.problems.size(), 2u) << ext;
    EXPECT_EQ(test::ReadFile(dir.File("src/a.jpg")), jpg);
    EXPECT_EQ(test::ReadFile(dir.File("src/a.png")), png);
  }
  // Into png: a.jpg -> a.png is refused, a.png onto itself too.
  o.strTargetExt = "png";
  EXPECT_EQ(RunBatchConversion(o, 60, Recorder().Sender()).nConverted, 0);
  EXPECT_EQ(test::ReadFile(dir.File("src/a.png")), png);
}

TEST(ConvertBatch, ABadFileIsReportedAndTheRunGoesOn) {
  test::TempDir dir;
  dir.Write("src/a_bad.jpg", "not a picture");
  ASSERT_TRUE(WritePicture(dir.File("src/b.png"), 8, 8));
  ConvertOptions o;
  o.strSourceFolder = dir.File("src");
  o.strDestFolder = dir.File("out");
  o.strTargetExt = "png";
  const BatchResult r = RunBatchConversion(o, 60, Recorder().Sender());
  EXPECT_EQ(r.nConverted, 1);
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_NE(r.problems[0].find("a_bad.jpg"), std::string::npos);
  EXPECT_FALSE(Exists(dir.File("out/a_bad.png")));
  EXPECT_NE(BuildRunSummary(r, o.strSourceFolder, false).find("Converted 1, skipped 0, failed 1"), std::string::npos);
}

TEST(ConvertBatch, AFolderThatCannotBeMadeStopsTheRun) {
  test::TempDir dir;
  dir.MakeDir("src");
  ASSERT_TRUE(WritePicture(dir.File("src/a.png"), 8, 8));
  ASSERT_TRUE(WritePicture(dir.File("src/b.png"), 8, 8));
  dir.Write("blocker", "a file where the destination folder should be");
  ConvertOptions o;
  o.strSourceFolder = dir.File("src");
  o.strDestFolder = dir.File("blocker/out");
  o.strTargetExt = "png";
  Recorder rec;
  const BatchResult r = RunBatchConversion(o, 60, rec.Sender());
  EXPECT_EQ(r.nConverted, 0);
  EXPECT_EQ(rec.Texts(WM_CONVERT_FROM).size(), 1u);  // stopped at the first file
  EXPECT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(rec.messages.back().id, WM_CONVERT_END);
}

TEST(ConvertBatch, ALinkBackToAParentIsListedOnce) {
  test::TempDir dir;
  dir.MakeDir("src/sub");
  ASSERT_TRUE(WritePicture(dir.File("src/sub/a.png"), 8, 8));
  ASSERT_EQ(::symlink("..", dir.File("src/sub/up").c_str()), 0);
  std::vector<std::string> files;
  CollectImageFiles(dir.File("src"), files, true, false);
  EXPECT_EQ(files.size(), 1u);
}

namespace {

// The first listed of the files, and the colour a picture of that file shows.
std::string FirstListed(const std::string& folder, const std::vector<std::string>& names) {
  std::vector<std::string> listed;
  CollectImageFiles(folder, listed, false, false);
  for (const std::string& f : listed)
    for (const std::string& n : names)
      if (GetFileNameOfPath(f) == n) return n;
  return {};
}

char CentreColour(const std::string& path) {
  const QImage img(QString::fromStdString(path));
  return img.isNull() ? '-' : ColourAt(img, img.width() / 2, img.height() / 2);
}

bool WriteColour(const std::string& path, QRgb colour) {
  QImage img(16, 16, QImage::Format_RGB32);
  img.fill(colour);
  return img.save(QString::fromStdString(path));
}

}  // namespace

TEST(ConvertBatch, TakenNamesAreKeptUnlessReplacing) {
  // a.png (red) and a.bmp (blue) both become a.jpg; b.jpg is there before the run.
  for (bool replace : {false, true}) {
    test::TempDir dir;
    dir.MakeDir("src");
    ASSERT_TRUE(WriteColour(dir.File("src/a.png"), qRgb(220, 0, 0)));
    ASSERT_TRUE(WriteColour(dir.File("src/a.bmp"), qRgb(0, 0, 220)));
    ASSERT_TRUE(WriteColour(dir.File("src/b.png"), qRgb(220, 0, 0)));
    ASSERT_TRUE(WriteColour(dir.File("src/c.png"), qRgb(0, 160, 0)));
    const std::string old = dir.Write("out/b.jpg", "the user's own file");
    ConvertOptions o;
    o.strSourceFolder = dir.File("src");
    o.strDestFolder = dir.File("out");
    o.strTargetExt = "jpg";
    o.bOverwrite = replace;
    std::vector<FileReport> reports;
    const BatchResult r =
        RunBatchConversion(o, 90, Recorder().Sender(), [&](const FileReport& f) { reports.push_back(f); });
    const std::string first = FirstListed(o.strSourceFolder, {"a.png", "a.bmp"});
    const std::string second = first == "a.png" ? "a.bmp" : "a.png";
    ASSERT_EQ(reports.size(), 4u);
    if (!replace) {
      EXPECT_EQ(test::ReadFile(old), "the user's own file");
      // The first of the pair wins; the second is listed with the reason.
      EXPECT_EQ(CentreColour(dir.File("out/a.jpg")), first == "a.png" ? 'r' : 'b');
      EXPECT_EQ(r.nConverted, 2);
      EXPECT_EQ(r.nSkipped, 2);
      EXPECT_EQ(r.nFailed, 0);
      const std::vector<std::string> expected = {second + ": same output name as " + first,
                                                 "b.png: a file of that name already exists"};
      EXPECT_EQ(Sorted(r.problems), Sorted(expected));
    } else {
      // Replacing: the later file of the pair is the one left, and the user's file is replaced.
      EXPECT_EQ(CentreColour(dir.File("out/a.jpg")), second == "a.png" ? 'r' : 'b');
      EXPECT_EQ(CentreColour(old), 'r');
      EXPECT_EQ(r.nConverted, 4);
      EXPECT_TRUE(r.problems.empty());
    }
    for (const FileReport& f : reports) EXPECT_EQ(f.strOutput, dir.File("out/" + f.strFrom.substr(0, 1) + ".jpg"));
    EXPECT_EQ(CentreColour(dir.File("out/c.jpg")), 'g');
  }
}

TEST(ConvertBatch, ManyWorkersWriteWhatOneWorkerWrites) {
  test::TempDir dir;
  dir.MakeDir("src/sub");
  for (int i = 0; i < 24; ++i) {
    const std::string name = (i % 3 ? "src/p" : "src/sub/p") + std::to_string(i);
    ASSERT_TRUE(WritePicture(dir.File(name + (i % 2 ? ".png" : ".jpg")), 40 + 7 * i, 30 + 5 * i));
  }
  ASSERT_TRUE(WritePicture(dir.File("src/p1.bmp"), 33, 21));  // the same output name as p1.png
  dir.Write("src/p5_bad.jpg", "not a picture");
  struct Run {
    std::vector<FileReport> reports;
    std::vector<long long> positions;
    BatchResult result;
  };
  auto run = [&](int jobs) {
    Run out;
    ConvertOptions o;
    o.strSourceFolder = dir.File("src");
    o.strDestFolder = dir.File("out" + std::to_string(jobs));
    dir.Write("out" + std::to_string(jobs) + "/p2.png", "already there");
    o.strTargetExt = "png";
    o.fScale = 0.5f;
    o.nTurns = 1;
    o.bMirrorH = true;
    o.nJobs = jobs;
    Recorder rec;
    out.result = RunBatchConversion(o, 80, rec.Sender(), [&](const FileReport& f) { out.reports.push_back(f); });
    for (const Message& m : rec.messages)
      if (m.id == WM_CONVERT_POS) out.positions.push_back(m.param);
    return out;
  };
  const Run one = run(1), many = run(8);
  ASSERT_EQ(one.reports.size(), 26u);
  ASSERT_EQ(many.reports.size(), one.reports.size());
  EXPECT_EQ(one.result.nConverted, 23);
  EXPECT_EQ(one.result.nSkipped, 2);
  EXPECT_EQ(one.result.nFailed, 1);
  EXPECT_EQ(many.result.problems, one.result.problems);
  for (size_t i = 0; i < one.reports.size(); ++i) {
    const FileReport &a = one.reports[i], &b = many.reports[i];
    EXPECT_EQ(b.nIndex, i);
    EXPECT_EQ(b.strFrom, a.strFrom);
    EXPECT_EQ(b.outcome, a.outcome) << a.strFrom;
    EXPECT_EQ(b.strReason, a.strReason) << a.strFrom;
    EXPECT_EQ(test::ReadFile(b.strOutput), test::ReadFile(a.strOutput)) << a.strFrom;
  }
  // The dialog is told about the files in their order, each once.
  std::vector<long long> order(26);
  for (size_t i = 0; i < order.size(); ++i) order[i] = (long long)(i + 1);
  EXPECT_EQ(one.positions, order);
  EXPECT_EQ(many.positions, order);
}

TEST(ConvertBatch, RenameNoReplaceKeepsAFileThatAppeared) {
  test::TempDir dir;
  const std::string target = dir.Write("target.png", "there first");
  std::string temp;
  ASSERT_EQ(CreateTempBeside(target, temp), 0);
  EXPECT_EQ(GetFolderOfPath(temp), dir.Path());
  EXPECT_EQ(RenameNoReplace(temp, target), EEXIST);
  EXPECT_EQ(test::ReadFile(target), "there first");
  EXPECT_TRUE(Exists(temp));
  EXPECT_EQ(RenameNoReplace(temp, dir.File("free.png")), 0);
  EXPECT_FALSE(Exists(temp));
  EXPECT_TRUE(Exists(dir.File("free.png")));
}
