// The text view in a real main frame, offscreen: what it paints, the status panes, keys,
// the mouse, the wheel, the scroll bars, Select All and Copy through the frame's commands,
// the colour and font commands, the context menu and the scripting state.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QFontDialog>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>

#include "app/FileTypes.h"
#include "app/QuorvinApp.h"
#include "frame/MainFrame.h"
#include "platform/codepage/CodePage.h"
#include "resources/CommandIds.h"
#include "support/TestSupport.h"
#include "text/QuorvinDoc.h"
#include "text/LineLayout.h"
#include "text/QuorvinView.h"
#include "TextFrameTest.h"

namespace {

QColor ColorOf(COLORREF c) { return QColor(RGB_R(c), RGB_G(c), RGB_B(c)); }

// Runs f on the next modal dialog or pop-up that opens.
void WhenModalOpens(std::function<void(QWidget*)> f) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, f] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activePopupWidget();
    if (!w) return;
    timer->stop();
    timer->deleteLater();
    f(w);
  });
  timer->start();
}

class TextViewTest : public TextFrameTest {
protected:
  TextViewTest() : TextFrameTest(900) {}

  CQuorvinView* Open(const std::string& path) {
    EXPECT_TRUE(Doc()->OnOpenDocument(path));
    CQuorvinView* view = View();
    EXPECT_NE(view, nullptr);
    if (!view) return nullptr;
    view->setFocus();
    Paint();
    return view;
  }
  CQuorvinView* OpenText(const std::string& name, const std::string& bytes) { return Open(m_dir.Write(name, bytes)); }
  void Paint() {
    View()->viewport()->repaint();
    test::ProcessEvents();
  }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(View(), static_cast<Qt::Key>(key), mods);
    test::ProcessEvents();
  }
  void Mouse(QEvent::Type type, QPoint pt, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QWidget* vp = View()->viewport();
    QMouseEvent e(type, QPointF(pt), vp->mapToGlobal(QPointF(pt)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(vp, &e);
    test::ProcessEvents();
  }
  void Wheel(int delta) {
    QWidget* vp = View()->viewport();
    QWheelEvent e(QPointF(20, 20), vp->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &e);
    test::ProcessEvents();
  }
  std::string Pane(int i) const { return Frame()->GetStatusText(i); }
  std::pair<int, int> Caret() const { return {Model().m_nCaretCol, Model().m_nCaretRow}; }
  QImage Grab(const char* name) {
    const QImage image = View()->viewport()->grab().toImage();
    image.save(QString::fromStdString(m_dir.File(std::string("text-") + name + ".png")));
    return image;
  }
  static std::string Sample(const char* name) { return std::string(QUORVIN_SOURCE_DIR) + "/samples/" + name; }
};

TEST_F(TextViewTest, DefaultsGiveLinePitchAndTabStops) {
  CQuorvinView* view = Open(Sample("hello.c"));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Model().m_nLineHeight, 16);
  EXPECT_EQ(Model().TextPos(0, 1), QPoint(0, 16));
  // "\tint i;": a tab in column 0 reaches four average widths of the default font.
  ASSERT_EQ(Doc()->m_arrLines[4].substr(0, 1), "\t");
  EXPECT_EQ(Model().TextPos(1, 4).x(), 4 * view->AveCharWidth());
  EXPECT_EQ(QFontMetrics(view->viewport()->font()).averageCharWidth(), view->AveCharWidth());
  EXPECT_EQ(view->CodePage(), CodePage::CP_UTF8);  // plain ASCII is valid UTF-8
  EXPECT_EQ(Pane(1), "1/9 row");
  EXPECT_EQ(Pane(2), "1 col");
  const QImage shot = Grab("hello-c");
  // Background in the back colour, text drawn in the text colour on line 0.
  EXPECT_EQ(QColor(shot.pixel(shot.width() - 5, shot.height() - 5)), ColorOf(view->BackColor()));
  bool inked = false;
  for (int x = 0; x < 100 && !inked; ++x)
    for (int y = 0; y < 16 && !inked; ++y) inked = QColor(shot.pixel(x, y)).lightness() < 100;
  EXPECT_TRUE(inked);
}

TEST_F(TextViewTest, ShiftJisSampleIsDrawnAndStepped) {
  CQuorvinView* view = Open(Sample("japanese-sjis.txt"));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->CodePage(), CodePage::CP_SJIS);
  EXPECT_EQ(Doc()->m_nLineCount, 3);  // the final CR LF leaves an empty last line
  Key(Qt::Key_Right);
  EXPECT_EQ(Caret(), std::make_pair(2, 0));
  EXPECT_EQ(Pane(2), "3 col");
  Key(Qt::Key_Down);
  EXPECT_EQ(Pane(1), "2/3 row");
  EXPECT_EQ(Caret().first % 2, 0);  // on a character boundary of the all double-byte line
  const QImage shot = Grab("japanese-sjis");
  int inkedColumns = 0;
  for (int x = 0; x < 200; ++x) {
    bool ink = false;
    for (int y = 0; y < 16; ++y) ink = ink || QColor(shot.pixel(x, y)).lightness() < 120;
    inkedColumns += ink;
  }
  EXPECT_GT(inkedColumns, 40);  // eight wide characters, not a row of boxes of one byte each
}

TEST_F(TextViewTest, Utf8TextIsSteppedAsUtf8) {
  CQuorvinView* view = OpenText("utf8.txt", "caf\xC3\xA9\n\xE6\x97\xA5\xE6\x9C\xAC\n");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->CodePage(), CodePage::CP_UTF8);
  Key(Qt::Key_Down);
  Key(Qt::Key_Right);
  EXPECT_EQ(Caret(), std::make_pair(3, 1));
}

TEST_F(TextViewTest, KeysMoveTheCaretAndTheStatusFollows) {
  ASSERT_NE(OpenText("keys.txt", "abc\ndefgh\nij\n"), nullptr);
  Key(Qt::Key_End, Qt::ControlModifier);  // Ctrl+End reaches the view; End alone is the frame's
  EXPECT_EQ(Caret(), std::make_pair(0, 2));
  Key(Qt::Key_Left);
  EXPECT_EQ(Caret(), std::make_pair(5, 1));
  EXPECT_EQ(Pane(1), "2/3 row");
  EXPECT_EQ(Pane(2), "6 col");
  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(Caret(), std::make_pair(0, 0));
}

TEST_F(TextViewTest, SelectAllAndCopyGoThroughTheFrame) {
  ASSERT_NE(OpenText("copy.txt", "abcd\nef\ngh"), nullptr);
  EXPECT_FALSE(Frame()->QueryCommand(ID_EDIT_COPY).bEnabled);  // nothing selected yet
  EXPECT_TRUE(Frame()->QueryCommand(ID_EDIT_SELECT_ALL).bEnabled);
  EXPECT_FALSE(Frame()->QueryCommand(ID_EDIT_CUT).bEnabled);
  EXPECT_FALSE(Frame()->QueryCommand(ID_EDIT_PASTE).bEnabled);
  // Drag from column 2 of line 0 to column 1 of line 2.
  const QPoint from = Model().TextPos(2, 0) + QPoint(1, 3);
  const QPoint to = Model().TextPos(1, 2) + QPoint(1, 3);
  Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  ASSERT_TRUE(Frame()->QueryCommand(ID_EDIT_COPY).bEnabled);
  ASSERT_TRUE(Frame()->ExecuteCommand(ID_EDIT_COPY));
  EXPECT_EQ(QApplication::clipboard()->text(), QString("cd\r\nef\r\ng"));
  // The highlight: the selected cells of line 1 are drawn in the text colour.
  Paint();
  const QImage shot = Grab("selection");
  EXPECT_EQ(QColor(shot.pixel(Model().TextPos(1, 1).x(), 16 + 15)), ColorOf(View()->TextColor()));
  EXPECT_EQ(QColor(shot.pixel(Model().TextPos(2, 1).x() + 3, 16 + 15)), ColorOf(View()->BackColor()));

  ASSERT_TRUE(Frame()->ExecuteCommand(ID_EDIT_SELECT_ALL));
  EXPECT_EQ(Caret(), std::make_pair(0, 0));
  ASSERT_TRUE(Frame()->ExecuteCommand(ID_EDIT_COPY));
  EXPECT_EQ(QApplication::clipboard()->text(), QString("abcd\r\nef\r\ng"));  // to the caret's former column
}

TEST_F(TextViewTest, SelectAllNeedsTwoLines) {
  ASSERT_NE(OpenText("one.txt", "just one line"), nullptr);
  EXPECT_FALSE(Frame()->QueryCommand(ID_EDIT_SELECT_ALL).bEnabled);
  EXPECT_FALSE(Frame()->ExecuteCommand(ID_EDIT_SELECT_ALL));
}

TEST_F(TextViewTest, WheelScrollsThreeLinesAndLeavesTheCaret) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
  ASSERT_NE(OpenText("long.txt", text), nullptr);
  Wheel(-120);
  Wheel(-120);
  EXPECT_EQ(Model().m_vert.nPos, 6);
  EXPECT_EQ(Caret(), std::make_pair(0, 0));
  EXPECT_EQ(View()->verticalScrollBar()->value(), 6);
  Wheel(120);
  EXPECT_EQ(Model().m_vert.nPos, 3);
  // A scroll-bar step moves the view, not the caret.
  View()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  test::ProcessEvents();
  EXPECT_EQ(Model().m_vert.nPos, 4);
  EXPECT_EQ(View()->verticalScrollBar()->value(), 4);
  View()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  test::ProcessEvents();
  EXPECT_EQ(Model().m_vert.nPos, Model().m_vert.nMax);
  EXPECT_EQ(Model().FirstVisibleLine() + Model().m_nVisibleRows, 200);  // the last line at the bottom
  EXPECT_EQ(Caret(), std::make_pair(0, 0));
  // A new file starts again at its first line.
  ASSERT_NE(OpenText("other.txt", text), nullptr);
  EXPECT_EQ(Model().m_vert.nPos, 0);
  EXPECT_EQ(Model().FirstVisibleLine(), 0);
}

TEST_F(TextViewTest, EmptyFileDisablesTheStatusPanes) {
  ASSERT_NE(OpenText("empty.txt", ""), nullptr);
  EXPECT_EQ(Pane(1), "");
  EXPECT_FALSE(Frame()->StatusPane(1)->isEnabled());
  EXPECT_EQ(Frame()->StatusPane(1)->width(), 120);
  EXPECT_EQ(Frame()->StatusPane(2)->width(), 80);
  Key(Qt::Key_Down);  // nothing to move over
  EXPECT_FALSE(Frame()->QueryCommand(ID_EDIT_COPY).bEnabled);
  ASSERT_NE(OpenText("full.txt", "x\ny"), nullptr);
  EXPECT_TRUE(Frame()->StatusPane(1)->isEnabled());
  EXPECT_EQ(Pane(1), "1/2 row");
}

TEST_F(TextViewTest, ColourCommandsRepaintAndKeepTheSettings) {
  CQuorvinView* view = OpenText("colour.txt", "x");
  ASSERT_NE(view, nullptr);
  WhenModalOpens([](QWidget* w) {
    auto* dialog = qobject_cast<QColorDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->setCurrentColor(QColor(10, 20, 30));
    dialog->accept();
  });
  ASSERT_TRUE(Frame()->ExecuteCommand(ID_VIEW_BACKCOLOR));
  EXPECT_EQ(AfxGetQuorvinApp()->m_crBackColor, MakeRGB(10, 20, 30));
  EXPECT_EQ(view->BackColor(), MakeRGB(10, 20, 30));
  const QImage shot = Grab("backcolor");
  EXPECT_EQ(QColor(shot.pixel(shot.width() - 3, shot.height() - 3)), QColor(10, 20, 30));

  WhenModalOpens([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  ASSERT_TRUE(Frame()->ExecuteCommand(ID_VIEW_FORECOLOR));
  EXPECT_EQ(view->TextColor(), m_saved.m_crTextColor);  // cancel keeps everything
}

TEST_F(TextViewTest, FontCommandChangesLinePitchButNotTabStops) {
  CQuorvinView* view = OpenText("font.txt", "\tx\n\ty\n");
  ASSERT_NE(view, nullptr);
  const int tabX = Model().TextPos(1, 0).x();
  WhenModalOpens([](QWidget* w) {
    auto* dialog = qobject_cast<QFontDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    QFont f("DejaVu Sans Mono");
    f.setPixelSize(24);
    f.setBold(true);
    dialog->setCurrentFont(f);
    dialog->accept();
  });
  ASSERT_TRUE(Frame()->ExecuteCommand(ID_VIEW_FONT));
  Paint();
  const CQuorvinApp* app = AfxGetQuorvinApp();
  EXPECT_EQ(app->m_strFontName, "DejaVu Sans Mono");
  EXPECT_NEAR(app->m_nFontSize, 24, 1);
  EXPECT_EQ(app->m_nFontWeight, 700);
  EXPECT_EQ(Model().m_nLineHeight, app->m_nFontSize);
  EXPECT_EQ(Model().TextPos(0, 1).y(), app->m_nFontSize);
  EXPECT_EQ(Model().TextPos(1, 0).x(), tabX);
  Grab("font");
}

TEST_F(TextViewTest, ContextMenuIsCopiedFromTheMainMenu) {
  ASSERT_NE(OpenText("menu.txt", "a\nb"), nullptr);
  std::vector<int> ids;
  std::vector<bool> enabled;
  WhenModalOpens([&](QWidget* w) {
    auto* menu = qobject_cast<QMenu*>(w);
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions()) {
      ids.push_back(a->isSeparator() ? 0 : a->data().toInt());
      enabled.push_back(a->isEnabled());
    }
    menu->close();
  });
  Mouse(QEvent::MouseButtonPress, QPoint(30, 30), Qt::RightButton, Qt::RightButton);
  Mouse(QEvent::MouseButtonRelease, QPoint(30, 30), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(ids, (std::vector<int>{ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_EDIT_SELECT_ALL, 0, ID_FILE_FIRST,
                                   ID_FILE_PREVIOUS, ID_FILE_NEXT, ID_FILE_LAST}));
  ASSERT_EQ(enabled.size(), 10u);
  EXPECT_FALSE(enabled[0]);  // Cut
  EXPECT_FALSE(enabled[2]);  // Paste
}

TEST_F(TextViewTest, ScriptingStateDescribesCaretAndScrolling) {
  ASSERT_NE(OpenText("state.txt", "abc\ndef\n"), nullptr);
  Key(Qt::Key_Right);
  QJsonObject state;
  View()->ContributeState(state);
  const QJsonObject text = state["text"].toObject();
  EXPECT_EQ(text["caret"].toArray(), (QJsonArray{1, 0}));
  EXPECT_EQ(text["anchor"].toArray(), (QJsonArray{1, 0}));
  EXPECT_EQ(text["vmax"].toInt(), 0);  // both lines in sight
  EXPECT_EQ(text["lineHeight"].toInt(), 16);
  EXPECT_EQ(text["encoding"].toString(), "UTF-8");
  EXPECT_FALSE(text["changedOnDisk"].toBool());
  for (const char* key : {"vpos", "hpos", "hmax", "topLine"}) EXPECT_TRUE(text.contains(key)) << key;
}

// Runs of characters added up from their advances are as wide as the font lays them out,
// in the view's font and a bold italic one, for the scripts that are added up and for
// those measured with their neighbours (marks, joining scripts, controls).
TEST_F(TextViewTest, AddedUpRunsAreAsWideAsTheFontLaysThemOut) {
  CQuorvinView* view = OpenText("a.txt", "x");
  ASSERT_NE(view, nullptr);
  const std::string samples[] = {
      "The quick brown fox, 0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
      "caf\xC3\xA9 na\xC3\xAFve \xC3\x86r\xC3\xB8sk\xC3\xB8" "bing \xC5\x93\xC5\x82\xC4\x85 \xC2\xA0\xC2\xBF",
      "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC \xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9",
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88\xE3\x80\x82"
      "\xEF\xBC\xA1\xEF\xBD\xB1 \xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4",
      "e\xCC\x81 a\xCC\x8A \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A \xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82 \x01\x7F \xF0\x9F\x98\x80",
      "\xEF\xBF\xBD\xC3\x28 fi ffl AV To",
      // Spaces, digits and punctuation among letters of other scripts, and before them.
      "\xE3\x80\x8C\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x80\x8D\xE3\x80\x81 \xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9"
      "\xE3\x83\x88\xE3\x83\xBC 2026\xE5\xB9\xB4\xE3\x80\x82\xEF\xBC\x81abc\xE3\x81\x82.",
      ", \xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 1, \xCE\xB1\xCE\xB2 2; \xD0\xB0\xD0\xB1 (3)",
  };
  const QFont bold = CQuorvinView::MakeViewFont(view->ViewFont(), "DejaVu Sans", 20, 700, true, false, false);
  for (const QFont& font : {view->ViewFont(), bold}) {
    for (const std::string& sample : samples) {
      std::string line;
      while (line.size() < 1500) line += sample + " ";
      CLineLayout measured, added;
      measured.Configure(CQuorvinView::TextMeasure(font, view->viewport()), 32, CodePage::CP_UTF8);
      added.Configure(CQuorvinView::TextMeasure(font, view->viewport()), 32, CodePage::CP_UTF8,
                      CQuorvinView::GlyphAdvance(font, view->viewport()));
      for (size_t col : {size_t(512), size_t(1024), size_t(1536), line.size()})
        EXPECT_EQ(added.PrefixWidth(0, line, col), measured.PrefixWidth(0, line, col))
            << font.family().toStdString() << " " << sample << " " << col;
    }
  }
}

// A line of several megabytes, with the mouse and the keys: the scroll bar's far end shows
// the end of the line (though its wide start made its width look twice what it is), Shift+End
// (End alone is the frame's) selects it all and shows its end, and a click there keeps the
// caret at the end.
TEST_F(TextViewTest, TheEndOfAHugeLineIsReachedByBarKeysAndMouse) {
  std::string line(100000, 'W');
  const std::string unit = "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\tlog entry 42, ";
  while (line.size() < CLineLayout::PARALLEL_BYTES * 2) line += unit;
  line += "THE END";
  CQuorvinView* view = OpenText("huge.log", line + "\n");
  ASSERT_NE(view, nullptr);
  auto inkBetween = [&](const QImage& shot, int64_t x0, int64_t x1) {
    int dark = 0;
    for (int64_t x = std::max<int64_t>(x0, 0); x < std::min<int64_t>(x1, shot.width()); ++x)
      for (int y = 0; y < 16; ++y) dark += QColor(shot.pixel(static_cast<int>(x), y)).lightness() < 128;
    return dark;
  };
  const int end = static_cast<int>(line.size());

  view->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  Paint();
  EXPECT_EQ(Model().m_horz.nOffset, Model().m_horz.LastOffset());
  const int64_t lineEnd = Model().TextPos(end, 0).x();
  EXPECT_GT(lineEnd, view->viewport()->width() / 2);
  EXPECT_LE(lineEnd, view->viewport()->width());
  EXPECT_GT(inkBetween(Grab("huge-bar-end"), lineEnd - 60, lineEnd), 20);

  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(Model().m_horz.nOffset, 0);
  // Shift held down, End, Shift let go.
  QTest::keyPress(View(), Qt::Key_Shift);
  Key(Qt::Key_End, Qt::ShiftModifier);
  QTest::keyRelease(View(), Qt::Key_Shift, Qt::ShiftModifier);
  test::ProcessEvents();
  EXPECT_EQ(Caret(), std::make_pair(end, 0));
  EXPECT_EQ(Model().m_nAnchorCol, 0);
  EXPECT_EQ(Model().m_nEndCol, end);
  const int caretX = Model().m_ptCaret.x();
  EXPECT_GT(caretX, 0);
  EXPECT_LT(caretX, view->viewport()->width());
  // The last characters are drawn (selected) just left of the caret.
  const QImage selected = Grab("huge-shift-end");
  EXPECT_GT(inkBetween(selected, caretX - 60, caretX), 20);

  // A click past the end puts the caret there; one a few characters left of it lands near.
  Mouse(QEvent::MouseButtonPress, QPoint(caretX + 20, 8), Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, QPoint(caretX + 20, 8), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(Caret(), std::make_pair(end, 0));
  Mouse(QEvent::MouseButtonPress, QPoint(caretX - 25, 8), Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, QPoint(caretX - 25, 8), Qt::LeftButton, Qt::NoButton);
  EXPECT_GT(Caret().first, end - 7);
  EXPECT_LT(Caret().first, end);
}

}  // namespace
