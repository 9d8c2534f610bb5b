#include <gtest/gtest.h>

#include <QDir>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "TestSupport.h"
#include "app/PathServices.h"

TEST(PathServices, SplitStringDropsEmptyPieces) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitString("a;b;;c;", ';'), (V{"a", "b", "c"}));
  EXPECT_EQ(SplitString(";a", ';'), (V{"a"}));
  EXPECT_EQ(SplitString("abc", ';'), (V{"abc"}));
  EXPECT_EQ(SplitString("", ';'), V{});
  EXPECT_EQ(SplitString(";;", ';'), V{});
}

TEST(PathServices, FolderAndFileNameOfPath) {
  test::TempDir dir;
  const std::string file = dir.Write("x.txt", "x");
  EXPECT_EQ(GetFolderOfPath(file), dir.Path());
  EXPECT_EQ(GetFolderOfPath(dir.Path()), dir.Path());              // a folder is its own
  EXPECT_EQ(GetFolderOfPath(dir.File("missing/y.txt")), dir.File("missing/y.txt"));  // unknown: unchanged
  EXPECT_EQ(GetFolderOfPath(""), "");
  EXPECT_EQ(GetFolderOfPath("/etc/hostname"), "/etc");
  // A file straight under the root: its folder is "/", never empty.
  const QStringList rootFiles = QDir("/").entryList(QDir::Files | QDir::Hidden);
  if (!rootFiles.isEmpty()) EXPECT_EQ(GetFolderOfPath("/" + rootFiles.front().toStdString()), "/");
  EXPECT_EQ(GetFileNameOfPath("/a/b c.txt"), "b c.txt");
  EXPECT_EQ(GetFileNameOfPath("plain"), "plain");
  EXPECT_FALSE(GetProgramPath().empty());
}

TEST(PathServices, AbsolutePathKeepsBytesAndDropsDotSteps) {
  EXPECT_EQ(AbsolutePath("/a/./b/../c d/\xff.txt"), "/a/c d/\xff.txt");
  EXPECT_EQ(AbsolutePath("/.."), "/");
  EXPECT_EQ(AbsolutePath(""), "");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(AbsolutePath("x/y.jpg"), AbsolutePath(std::string(cwd) + "/x/y.jpg"));
}

TEST(PathServices, FormatFileSizeUnitsAndGrouping) {
  struct Row {
    uint64_t size;
    const char* text;
  } rows[] = {
      {0, "0.00KB(0byte)"},
      {1536, "1.50KB(1,536byte)"},
      {999, "0.98KB(999byte)"},
      {1000, "0.98KB(1,000byte)"},
      {1048576, "1024.00KB(1,048,576byte)"},
      {1048577, "1.00MB(1,048,577byte)"},
      {1073741824, "1024.00MB(1,073,741,824byte)"},
      {3221225472ull, "3.00GB(3,221,225,472byte)"},
  };
  for (const Row& r : rows) EXPECT_EQ(FormatFileSize(r.size), r.text) << r.size;
}

TEST(PathServices, FileInfoTextUsesStoredUniversalTime) {
  test::TempDir dir;
  const std::string file = dir.Write("a.jpg", std::string(1536, 'x'));
  struct utimbuf times {};
  times.modtime = 1141474109;  // 2006-03-04 12:08:29 UTC
  times.actime = times.modtime;
  ASSERT_EQ(utime(file.c_str(), &times), 0);
  const FileInfoText info = BuildFileInfoText(file);
  EXPECT_EQ(info.text, "a.jpg  1.50KB(1,536byte) 2006/3/4 12:8:29");
  EXPECT_FALSE(info.attributes & FILE_ATTRIBUTE_DIRECTORY);

  const FileInfoText folder = BuildFileInfoText(dir.Path());
  EXPECT_EQ(folder.text, "");
  EXPECT_TRUE(folder.attributes & FILE_ATTRIBUTE_DIRECTORY);

  const FileInfoText missing = BuildFileInfoText(dir.File("gone.txt"));
  EXPECT_EQ(missing.attributes, -1);
  EXPECT_EQ(missing.text, "gone.txt ");
}

TEST(PathServices, FileUrisNameLocalPaths) {
  const struct {
    const char* uri;
    std::optional<std::string> path;
  } rows[] = {
      {"file:///home/a/b.png", "/home/a/b.png"},
      {"file:///home/a%20b/%22q%22.png", "/home/a b/\"q\".png"},
      {"FILE://localhost/x", "/x"},
      {"file:///caf%E9%c3", "/caf\xe9\xc3"},  // bytes, whatever their encoding
      {"file:///a.png?x=1#frag", "/a.png"},
      {"file://otherhost/x", std::nullopt},
      {"file:///bad%2", std::nullopt},
      {"file:///bad%zz", std::nullopt},
      {"file:///nul%00byte", std::nullopt},
      {"file:relative", std::nullopt},
      {"/plain/path", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& r : rows) EXPECT_EQ(PathFromFileUri(r.uri), r.path) << r.uri;
}

TEST(PathServices, AMissingPathFallsBackToItsNearestFolder) {
  test::TempDir dir;
  const std::string file = dir.Write("sub/a.txt", "x");
  EXPECT_EQ(NearestExistingPath(file), file);
  EXPECT_EQ(NearestExistingPath(dir.File("sub/missing/deeper/b.jpg")), dir.File("sub"));
  EXPECT_EQ(NearestExistingPath("/qzx-no-such-folder/b.jpg"), "/");
}

