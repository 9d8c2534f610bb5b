// The text view over real files, driven as a user does: the file picked in the tree, a
// click into the text, keys and the scroll bar; files of many lines, lines made wide by
// tabs, every encoding, files changed on disk while shown, the find bar.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "app/QuorvinApp.h"
#include "frame/CommandRouter.h"
#include "frame/MainFrame.h"
#include "platform/codepage/CodePage.h"
#include "platform/codepage/Encoding.h"
#include "resources/CommandIds.h"
#include "support/TestSupport.h"
#include "text/FindBar.h"
#include "text/QuorvinDoc.h"
#include "text/QuorvinView.h"
#include "tree/LeftView.h"
#include "TextFrameTest.h"

namespace {

std::string NumberedLines(int n) {
  std::string text;
  text.reserve(static_cast<size_t>(n) * 14);
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// The command of an encoding in the View > Encoding menu.
int EncodingCommand(int codePage) {
  const auto& list = CodePage::TextEncodings();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].nCodePage == codePage) return ID_VIEW_ENCODING_FIRST + static_cast<int>(i);
  return 0;
}

class TextFileTest : public TextFrameTest {
protected:
  TextFileTest() : TextFrameTest(800) {}
  void SetUp() override {
    TextFrameTest::SetUp();
    Frame()->activateWindow();  // for the accelerators
    test::ProcessEvents();
  }
  CLeftView* Tree() const { return Frame()->GetLeftView(); }

  // The file picked in the tree, as a click on it does; the keyboard stays in the tree. A
  // file made after its folder was listed needs the tree refreshed first, as F5 does.
  CQuorvinView* Pick(const std::string& path) {
    if (!Tree()->SelectPath(path)) {
      Tree()->Refresh();
      test::ProcessEvents();
      EXPECT_TRUE(Tree()->SelectPath(path));
    }
    test::ProcessEvents();
    CQuorvinView* view = View();
    EXPECT_NE(view, nullptr);
    if (view) {
      view->viewport()->repaint();
      test::ProcessEvents();
    }
    return view;
  }
  // A click into the text, which gives it the keyboard.
  void ClickText(QPoint pt = QPoint(5, 5)) {
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier, pt);
    test::ProcessEvents();
  }
  void Key(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
    View()->viewport()->repaint();
    test::ProcessEvents();
  }
  void Bar(QAbstractSlider::SliderAction action, bool vertical = true) {
    (vertical ? View()->verticalScrollBar() : View()->horizontalScrollBar())->triggerAction(action);
    View()->viewport()->repaint();
    test::ProcessEvents();
  }
  // True when the band of the visible row holds ink: a line is drawn there.
  bool RowInked(int row) {
    const QImage shot = View()->viewport()->grab().toImage();
    for (int y = row * 16; y < row * 16 + 16 && y < shot.height(); ++y)
      for (int x = 0; x < 120 && x < shot.width(); ++x)
        if (QColor(shot.pixel(x, y)).lightness() < 100) return true;
    return false;
  }
  int LastVisibleLine() const { return Model().FirstVisibleLine() + Model().m_nVisibleRows - 1; }
  std::string Line(int i) const { return std::string(Doc()->m_arrLines[static_cast<size_t>(i)]); }
};

// Ctrl+End, the scroll bar's end, PageDown and the wheel all end with the last line on the
// last row, around every size where the bar's scale changes.
TEST_F(TextFileTest, TheLastLineIsShownAtTheBottomAtAnySize) {
  for (int n : {40, 32768, 32769, 65535, 500001, 1000000}) {
    SCOPED_TRACE(n);
    const std::string path = m_dir.Write("lines-" + std::to_string(n) + ".txt", NumberedLines(n));
    ASSERT_NE(Pick(path), nullptr);
    ClickText();
    const int rows = Model().m_nVisibleRows;
    ASSERT_GT(rows, 10);
    Key(View(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Model().m_nCaretRow, n - 1);
    EXPECT_EQ(LastVisibleLine(), n - 1);
    EXPECT_EQ(Frame()->GetStatusText(1), std::to_string(n) + "/" + std::to_string(n) + " row");
    EXPECT_TRUE(RowInked(rows - 1));

    Key(View(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Model().FirstVisibleLine(), 0);
    Bar(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(LastVisibleLine(), n - 1);
    EXPECT_EQ(View()->verticalScrollBar()->value(), View()->verticalScrollBar()->maximum());
    Bar(QAbstractSlider::SliderSingleStepAdd);  // no step past the end
    EXPECT_EQ(LastVisibleLine(), n - 1);

    // From a page above the end, PageDown and the wheel stop at the same place.
    Key(View(), Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 3 && Model().m_nCaretRow < n - 1; ++i) Key(View(), Qt::Key_PageDown);
    if (n < 100) EXPECT_EQ(LastVisibleLine(), n - 1);
    View()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    Bar(QAbstractSlider::SliderPageStepSub);
    for (int i = 0; i < 50; ++i) {
      QWheelEvent e(QPointF(20, 20), View()->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(View()->viewport(), &e);
    }
    View()->viewport()->repaint();
    EXPECT_EQ(LastVisibleLine(), n - 1);
    EXPECT_TRUE(RowInked(rows - 1));
  }
}

TEST_F(TextFileTest, ALineMadeWideByTabsScrollsToItsEnd) {
  // The line with the most bytes is narrower than the one of 60 tabs.
  std::string text;
  for (int i = 0; i < 30; ++i) text += std::string(100, 'x') + "\n";
  text += std::string(60, '\t') + "END\n";
  ASSERT_NE(Pick(m_dir.Write("tabs.txt", text)), nullptr);
  ClickText();
  Key(View(), Qt::Key_End, Qt::ControlModifier);  // onto the tab line, which comes into sight
  ASSERT_EQ(Model().m_nCaretRow, 30);
  Bar(QAbstractSlider::SliderToMaximum, false);
  const int end = Model().TextPos(63, 30).x();
  const int start = Model().TextPos(60, 30).x();
  EXPECT_GE(start, 0);
  EXPECT_LE(end, View()->viewport()->width());  // "END" in sight at the bar's end
  // A click at the right edge puts the caret at the line's end, in sight.
  ClickText(QPoint(View()->viewport()->width() - 2, 30 * 16 - Model().FirstVisibleLine() * 16 + 5));
  EXPECT_EQ(Model().m_nCaretCol, 63);
  EXPECT_GE(Model().m_ptCaret.x(), 0);
  EXPECT_LT(Model().m_ptCaret.x(), View()->viewport()->width());
}

// The encoding found for each kind of file, and the menu's choice, which changes how the
// same bytes are shown and stepped and keeps the caret's line.
TEST_F(TextFileTest, EncodingIsFoundAndCanBeChosen) {
  const std::string french = "Le garçon a mangé une crème brûlée à la fenêtre, très élégant.\n";
  std::string latin;
  for (int i = 0; i < 6; ++i) latin += CodePage::FromUtf8(french, CodePage::CP_LATIN1);
  struct Case {
    std::string name, bytes, encoding;
  } cases[] = {
      {"latin.txt", latin, "windows-1252"},
      {"utf8.txt", "caf\xC3\xA9\n", "UTF-8"},
      {"bom16le.txt", std::string("\xFF\xFE" "h\0i\0\n\0", 8), "UTF-16LE"},
      {"bom16be.txt", std::string("\xFE\xFF\0h\0i", 6), "UTF-16BE"},
      {"bom8.txt", "\xEF\xBB\xBFhi\n", "UTF-8"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(Pick(m_dir.Write(c.name, c.bytes)), nullptr);
    QJsonObject state;
    View()->ContributeState(state);
    EXPECT_EQ(state["text"].toObject()["encoding"].toString().toStdString(), c.encoding) << c.name;
    if (c.encoding.rfind("UTF-16", 0) == 0) EXPECT_EQ(Line(0), "hi") << c.name;
  }

  ASSERT_NE(Pick(m_dir.Path() + "/latin.txt"), nullptr);
  ClickText();
  Key(View(), Qt::Key_Down);
  Key(View(), Qt::Key_Down);
  EXPECT_TRUE(Frame()->QueryCommand(ID_VIEW_ENCODING_AUTO).bChecked);
  // "ç" is one byte in windows-1252: Right from column 6 goes to 7.
  for (int i = 0; i < 6; ++i) Key(View(), Qt::Key_Right);
  Key(View(), Qt::Key_Right);
  EXPECT_EQ(Model().m_nCaretCol, 7);
  Frame()->Action(EncodingCommand(CodePage::CP_SJIS))->trigger();
  test::ProcessEvents();
  View()->viewport()->repaint();
  EXPECT_TRUE(Frame()->QueryCommand(EncodingCommand(CodePage::CP_SJIS)).bChecked);
  EXPECT_FALSE(Frame()->QueryCommand(ID_VIEW_ENCODING_AUTO).bChecked);
  EXPECT_EQ(View()->CodePage(), CodePage::CP_SJIS);
  EXPECT_EQ(Model().m_nCaretRow, 2);  // the caret's line kept
  // In Shift-JIS 0xE7 leads a two-byte character: Right from column 6 goes to 8. (Home
  // and End without Ctrl are the first and last file.)
  ClickText(QPoint(1, 2 * 16 + 5));
  ASSERT_EQ(Model().m_nCaretCol, 0);
  for (int i = 0; i < 6; ++i) Key(View(), Qt::Key_Right);
  Key(View(), Qt::Key_Right);
  EXPECT_EQ(Model().m_nCaretCol, 8);
  EXPECT_EQ(AfxGetQuorvinApp()->m_nFontCharSet, 128);  // the font's character set follows
  Frame()->Action(ID_VIEW_ENCODING_AUTO)->trigger();
  test::ProcessEvents();
  View()->viewport()->repaint();
  EXPECT_EQ(View()->CodePage(), CodePage::CP_LATIN1);

  // A UTF-16 file without a mark reads as bytes until UTF-16 is chosen.
  ASSERT_NE(Pick(m_dir.Write("plain16.txt", std::string("h\0i\0\n\0y\0o\0", 10))), nullptr);
  Frame()->Action(EncodingCommand(CodePage::CP_UTF16LE))->trigger();
  test::ProcessEvents();
  ASSERT_EQ(Doc()->m_nLineCount, 2);
  EXPECT_EQ(Line(0), "hi");
  EXPECT_EQ(Line(1), "yo");
  // A chosen encoding holds for its file only.
  ASSERT_NE(Pick(m_dir.Path() + "/utf8.txt"), nullptr);
  EXPECT_TRUE(Frame()->QueryCommand(ID_VIEW_ENCODING_AUTO).bChecked);
}

// Whatever another program does to the shown file, the view keeps showing and copying
// the text as it was loaded, says that the file changed, and F5 loads the new text with
// the caret on its line.
TEST_F(TextFileTest, AFileChangedWhileShownKeepsItsTextUntilF5) {
  enum Change { Truncate, Rewrite, Replace };
  struct Case {
    const char* name;
    int lines;  // 200,000 lines are mapped, 50 are read into memory
    Change change;
  } cases[] = {
      {"truncated-big.txt", 200000, Truncate}, {"rewritten-big.txt", 200000, Rewrite},
      {"replaced-big.txt", 200000, Replace},   {"truncated-small.txt", 50, Truncate},
      {"rewritten-small.txt", 50, Rewrite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = m_dir.Write(c.name, NumberedLines(c.lines));
    ASSERT_NE(Pick(path), nullptr);
    ClickText();
    for (int i = 0; i < 20; ++i) Key(View(), Qt::Key_Down);
    ASSERT_EQ(Model().m_nCaretRow, 20);

    const std::string changed = "first\nsecond\n";
    if (c.change == Truncate) {
      ASSERT_EQ(::truncate(path.c_str(), 3), 0);
    } else if (c.change == Rewrite) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::write(fd, changed.data(), changed.size()), static_cast<ssize_t>(changed.size()));
      ::close(fd);
    } else {
      const std::string temp = m_dir.Write("new.tmp", changed);
      ASSERT_EQ(std::rename(temp.c_str(), path.c_str()), 0);
    }
    ASSERT_TRUE(test::WaitUntil([&] { return Doc()->ChangedOnDisk(); }));
    EXPECT_NE(Frame()->GetStatusText(0).find("changed on disk"), std::string::npos);
    View()->viewport()->repaint();
    ASSERT_EQ(Doc()->m_nLineCount, c.lines);
    EXPECT_EQ(Line(0), "line 1");
    EXPECT_EQ(Line(c.lines - 1), "line " + std::to_string(c.lines));
    // Copy takes the text as loaded: the caret's line selected with Shift+Right, Ctrl+C.
    QTest::keyPress(View(), Qt::Key_Shift);
    for (int i = 0; i < 7; ++i) QTest::keyClick(View(), Qt::Key_Right);
    QTest::keyRelease(View(), Qt::Key_Shift);
    Key(View(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QString("line 21"));

    // F5, typed in the tree as after a click there.
    Tree()->setFocus();
    Key(Tree(), Qt::Key_F5);
    View()->viewport()->repaint();
    test::ProcessEvents();
    EXPECT_FALSE(Doc()->ChangedOnDisk());
    if (c.change == Truncate) {
      ASSERT_EQ(Doc()->m_nLineCount, 1);
      EXPECT_EQ(Line(0), "lin");
      EXPECT_EQ(Model().m_nCaretRow, 0);  // line 20 is gone: the last line there is
    } else {
      ASSERT_EQ(Doc()->m_nLineCount, 2);
      EXPECT_EQ(Line(1), "second");
      EXPECT_EQ(Model().m_nCaretRow, 1);
    }
  }
}

TEST_F(TextFileTest, FindBarFindsForwardBackwardByCaseAndWord) {
  std::string text = "alpha beta Alpha\nalphabet\n";
  for (int i = 0; i < 100; ++i) text += "filler line " + std::to_string(i) + "\n";
  text += "x alpha_1 alpha\n";
  ASSERT_NE(Pick(m_dir.Write("find.txt", text)), nullptr);
  Key(Tree(), Qt::Key_F, Qt::ControlModifier);  // typed in the tree, as after a click there
  CFindBar* bar = View()->FindBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->isVisible());
  ASSERT_TRUE(bar->Field()->hasFocus());
  QTest::keyClicks(bar->Field(), "alpha");
  auto selection = [&] {
    return std::make_tuple(Model().m_nAnchorCol, Model().m_nAnchorRow, Model().m_nCaretCol, Model().m_nCaretRow);
  };
  auto findWith = [&](QWidget* target, int key, Qt::KeyboardModifiers mods, std::tuple<int, int, int, int> expected) {
    QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
    EXPECT_TRUE(test::WaitUntil([&] { return selection() == expected; }))
        << "expected " << std::get<0>(expected) << "," << std::get<1>(expected) << " at "
        << std::get<0>(selection()) << "," << std::get<1>(selection()) << " "
        << bar->findChild<QLabel*>("findMessage")->text().toStdString();
  };
  findWith(bar->Field(), Qt::Key_Return, Qt::NoModifier, {0, 0, 5, 0});
  findWith(bar->Field(), Qt::Key_Return, Qt::NoModifier, {11, 0, 16, 0});  // "Alpha": case does not count
  findWith(bar->Field(), Qt::Key_F3, Qt::NoModifier, {0, 1, 5, 1});
  const size_t refused = Frame()->Router()->Refused().size();
  findWith(bar->Field(), Qt::Key_F3, Qt::ShiftModifier, {11, 0, 16, 0});
  // Shift+F3 typed in the text, where Shift alone starts a selection at the caret.
  findWith(bar->Field(), Qt::Key_F3, Qt::NoModifier, {0, 1, 5, 1});
  findWith(View(), Qt::Key_F3, Qt::ShiftModifier, {11, 0, 16, 0});
  EXPECT_EQ(Frame()->Router()->Refused().size(), refused);
  bar->findChild<QCheckBox*>("findWholeWord")->click();
  findWith(bar->Field(), Qt::Key_F3, Qt::NoModifier, {10, 102, 15, 102});  // past alphabet and alpha_1
  EXPECT_EQ(Model().SelectedText(), QString("alpha"));
  EXPECT_LE(Model().FirstVisibleLine(), 102);  // the match is in sight
  EXPECT_GE(LastVisibleLine(), 102);
  bar->findChild<QCheckBox*>("findMatchCase")->click();
  bar->Field()->setText("Alpha");
  findWith(bar->Field(), Qt::Key_Return, Qt::NoModifier, {11, 0, 16, 0});  // round the end
  bar->Field()->setText("gamma");
  QTest::keyClick(bar->Field(), Qt::Key_Return);
  EXPECT_TRUE(test::WaitUntil([&] { return bar->findChild<QLabel*>("findMessage")->text() == "Not found"; }));
  EXPECT_EQ(selection(), std::make_tuple(11, 0, 16, 0));  // the selection stays
  QTest::keyClick(bar->Field(), Qt::Key_Escape);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(View()->hasFocus());
}

}  // namespace
