// The document's open operation in a real main frame: the kind decision, the view it
// puts in place, the recent-file list, the filter, and every way a file can fail to load.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "app/FileTypes.h"
#include "app/FolderItems.h"
#include "app/MessageBox.h"
#include "app/PathServices.h"
#include "app/QuorvinApp.h"
#include "frame/MainFrame.h"
#include "resources/CommandIds.h"
#include "support/TestSupport.h"
#include "text/QuorvinDoc.h"

namespace {

bool InRecentList(const std::string& path) {
  const auto& files = AfxGetQuorvinApp()->m_recentFiles.Files();
  return std::find(files.begin(), files.end(), path) != files.end();
}

QString LastMessage() { return UnattendedMessages().empty() ? QString() : UnattendedMessages().back(); }

class DocumentTest : public ::testing::Test {
protected:
  test::TempDir m_dir;
  test::FrameFixture m_fixture;
  CQuorvinDoc* Doc() const { return m_fixture.Doc(); }
  CMainFrame* Frame() const { return m_fixture.Frame(); }
};

TEST_F(DocumentTest, TextFileOpensInTheTextView) {
  const std::string path = m_dir.Write("notes.txt", "one\r\ntwo\r\nthree, the longest");
  ASSERT_TRUE(Doc()->OnOpenDocument(path));
  EXPECT_EQ(Frame()->ViewKind(), VIEW_TEXT);
  ASSERT_EQ(Doc()->m_nLineCount, 3);
  EXPECT_EQ(Doc()->m_arrLines[1], "two");
  EXPECT_EQ(Doc()->m_nLongestLine, 2);
  EXPECT_TRUE(Doc()->m_strMediaPath.empty());
  EXPECT_EQ(Doc()->GetShownPath(), path);
  EXPECT_EQ(Doc()->GetPathName(), path);
  EXPECT_EQ(Doc()->GetTitle(), "notes.txt");
  EXPECT_TRUE(InRecentList(path));
}

TEST_F(DocumentTest, ImageAndTextReplaceEachOther) {
  const std::string text = m_dir.Write("a.txt", "line\nline");
  const std::string image = m_dir.Write("b.bmp", "BM not really a bitmap");
  ASSERT_TRUE(Doc()->OnOpenDocument(text));
  ASSERT_TRUE(Doc()->OnOpenDocument(image));
  EXPECT_EQ(Frame()->ViewKind(), VIEW_IMAGE);
  EXPECT_EQ(Doc()->m_strMediaPath, image);
  EXPECT_EQ(Doc()->m_nLineCount, 0);  // an image leaves no lines behind
  EXPECT_TRUE(Doc()->m_arrLines.empty());
  EXPECT_TRUE(InRecentList(image));
  ASSERT_TRUE(Doc()->OnOpenDocument(text));
  EXPECT_EQ(Frame()->ViewKind(), VIEW_TEXT);
  EXPECT_TRUE(Doc()->m_strMediaPath.empty());
  EXPECT_EQ(Doc()->m_nLineCount, 2);
}

TEST_F(DocumentTest, ProgramGoesToTheShellAndChangesNothing) {
  const std::string text = m_dir.Write("a.txt", "kept");
  const std::string program = m_dir.Write("setup.exe", "");
  ASSERT_TRUE(Doc()->OnOpenDocument(text));
  EXPECT_TRUE(Doc()->OnOpenDocument(program));
  EXPECT_EQ(Frame()->ViewKind(), VIEW_TEXT);
  EXPECT_EQ(Doc()->m_nLineCount, 1);
  EXPECT_EQ(Doc()->GetTitle(), "a.txt");
  EXPECT_EQ(Doc()->GetShownPath(), text);
  EXPECT_FALSE(InRecentList(program));
}

TEST_F(DocumentTest, PendingCommandLineFileOrEmptyPathChangesNothing) {
  const std::string path = m_dir.Write("later.txt", "x");
  g_strCmdLineFile = path;
  EXPECT_TRUE(Doc()->OnOpenDocument(path));
  g_strCmdLineFile.clear();
  EXPECT_TRUE(Doc()->OnOpenDocument(""));
  EXPECT_EQ(Frame()->ViewKind(), VIEW_FOLDER);
  EXPECT_EQ(Doc()->m_nLineCount, 0);
  EXPECT_TRUE(Doc()->GetShownPath().empty());
  EXPECT_FALSE(InRecentList(path));
}

TEST_F(DocumentTest, EmptyFileHasNoLinesAndStaysOutOfTheRecentList) {
  const std::string path = m_dir.Write("empty.txt", "");
  ASSERT_TRUE(Doc()->OnOpenDocument(path));
  EXPECT_EQ(Frame()->ViewKind(), VIEW_TEXT);
  EXPECT_EQ(Doc()->m_nLineCount, 0);
  EXPECT_FALSE(Doc()->m_bNewContent);
  EXPECT_FALSE(InRecentList(path));
  EXPECT_EQ(Doc()->GetTitle(), "empty.txt");
}

TEST_F(DocumentTest, UnreadableFilesFailWithAMessageAndKeepTheNewView) {
  const std::string text = m_dir.Write("before.txt", "old text");
  ASSERT_TRUE(Doc()->OnOpenDocument(text));
  m_dir.MakeDir("folder.txt");
  ASSERT_EQ(::mkfifo(m_dir.File("pipe.txt").c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* message;
  } cases[] = {
      {m_dir.File("vanished.txt"), "was not found"},
      {m_dir.File("folder.txt"), "was denied"},
      {m_dir.File("pipe.txt"), "was denied"},  // never waits for a writer
  };
  for (const Case& c : cases) {
    const size_t before = UnattendedMessages().size();
    EXPECT_FALSE(Doc()->OnOpenDocument(c.path)) << c.path;
    ASSERT_EQ(UnattendedMessages().size(), before + 1) << c.path;
    EXPECT_TRUE(LastMessage().contains(c.message)) << LastMessage().toStdString();
    EXPECT_TRUE(LastMessage().contains(QString::fromStdString(c.path)));
    EXPECT_EQ(Frame()->ViewKind(), VIEW_TEXT);
    EXPECT_EQ(Doc()->m_nLineCount, 0);
    EXPECT_FALSE(InRecentList(c.path));
    EXPECT_EQ(Doc()->GetTitle(), "before.txt");  // the title is set only by a successful open
  }
}

TEST_F(DocumentTest, FileWithoutReadRightFails) {
  const std::string path = m_dir.Write("secret.txt", "x");
  ::chmod(m_dir.Path().c_str(), 0755);
  ::chmod(path.c_str(), 0);
  {
    test::AsOrdinaryUser user;
    ASSERT_TRUE(user.Active());
    EXPECT_FALSE(Doc()->OnOpenDocument(path));
  }
  EXPECT_TRUE(LastMessage().contains("was denied"));
}

TEST_F(DocumentTest, BinaryBytesAndOddNamesStillOpen) {
  const std::string name = std::string("odd \"name\" \xFF\xFE\n.txt");
  const std::string path = m_dir.Write(name, std::string("a\0b\x10" "c\x01\xFF", 7));
  ASSERT_TRUE(Doc()->OnOpenDocument(path));
  ASSERT_EQ(Doc()->m_nLineCount, 3);
  EXPECT_EQ(Doc()->m_arrLines[2], "c\x01\xFF");
  EXPECT_EQ(Doc()->GetTitle(), GetFileNameOfPath(path));
}

TEST_F(DocumentTest, OpeningWidensTheTreeFilter) {
  ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILTER_IMAGE));
  ASSERT_EQ(Frame()->FilterCmd(), ID_FILTER_IMAGE);
  const std::string path = m_dir.Write("hello.c", "int x;\n");
  ASSERT_TRUE(Doc()->OnOpenDocument(path));
  EXPECT_EQ(Frame()->FilterCmd(), ID_FILTER_ALL_MEDIA);
  test::ProcessEvents(50);
  EXPECT_EQ(Doc()->m_nLineCount, 1);  // the re-listed tree leaves the file open
  EXPECT_EQ(Doc()->GetShownPath(), path);
  EXPECT_EQ(Frame()->ViewKind(), VIEW_TEXT);
}

TEST_F(DocumentTest, LargeFileShrinkingWhileShownKeepsItsLines) {
  // Large enough to be mapped rather than copied.
  std::string text;
  while (text.size() < CTextBuffer::MAP_THRESHOLD * 2) text += "a line of a large file\n";
  const std::string path = m_dir.Write("large.txt", text);
  ASSERT_TRUE(Doc()->OnOpenDocument(path));
  const int count = Doc()->m_nLineCount;
  ASSERT_GT(count, 90000);
  EXPECT_EQ(Doc()->m_arrLines[count - 1], "a line of a large file");
  ASSERT_EQ(::truncate(path.c_str(), 0), 0);
  // Every line still reads as it was loaded, without a fault.
  size_t bytes = 0;
  for (int i = 0; i < count; ++i) bytes += Doc()->m_arrLines[static_cast<size_t>(i)].size() + 1;
  EXPECT_EQ(bytes, text.size());
  EXPECT_EQ(Doc()->m_arrLines[count - 1], "a line of a large file");
  EXPECT_EQ(test::ReadFile(path), "");  // the file itself is never written

  // A mapped file whose size is a whole number of pages: the spare byte lies past it.
  std::string exact(CTextBuffer::MAP_THRESHOLD * 2, 'x');
  exact[100] = '\n';
  ASSERT_TRUE(Doc()->OnOpenDocument(m_dir.Write("exact.txt", exact)));
  ASSERT_EQ(Doc()->m_nLineCount, 2);
  EXPECT_EQ(Doc()->m_arrLines[1].size(), exact.size() - 101);
  EXPECT_EQ(Doc()->m_nLongestLine, 1);
}

// A document whose memory runs out when a file's bytes are to be held.
class ShortOfMemoryDoc : public CQuorvinDoc {
protected:
  std::unique_ptr<char[]> AllocateText(size_t) override { return nullptr; }
};

TEST(DocumentMemory, FileTooLargeForMemoryFailsWithoutLoading) {
  test::TempDir dir;
  ShortOfMemoryDoc doc;
  auto* frame = new CMainFrame(&doc);
  frame->Create();
  const std::string path = dir.Write("big.txt", "pretend this is larger than memory");
  const size_t before = UnattendedMessages().size();
  EXPECT_FALSE(doc.OnOpenDocument(path));
  EXPECT_EQ(UnattendedMessages().size(), before + 1);
  EXPECT_TRUE(LastMessage().contains("not enough memory"));
  EXPECT_EQ(doc.m_nLineCount, 0);
  EXPECT_FALSE(doc.m_bNewContent);
  EXPECT_FALSE(InRecentList(path));
  EXPECT_TRUE(doc.GetTitle().empty());
  delete frame;
  test::ProcessEvents();
}

}  // namespace
