// The zoom box: its list, its keys, its selection and its flat and hot looks.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCursor>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>

#include "Screenshots.h"
#include "TestSupport.h"
#include "app/FileTypes.h"
#include "frame/MainFrame.h"
#include "frame/QuorvinCombo.h"
#include "frame/ViewBase.h"
#include "resources/Menus.h"

namespace {

// Counts the paints of a widget: the frame's redisplay of the right view repaints it at once.
class PaintCounter : public QObject {
public:
  explicit PaintCounter(QWidget* w) : m_w(w) { w->installEventFilter(this); }
  ~PaintCounter() override { m_w->removeEventFilter(this); }
  int count = 0;

protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++count;
    return false;
  }

private:
  QWidget* m_w;
};

class ZoomComboTest : public ::testing::Test {
protected:
  void SetUp() override {
    Frame()->UpdateBarsForKind(VIEW_IMAGE);  // the zoom bar is on show
    test::ProcessEvents();
    Box()->lineEdit()->setFocus();
    test::ProcessEvents();
  }
  CMainFrame* Frame() { return m_fx.Frame(); }
  CQuorvinCombo* Box() { return Frame()->ZoomCombo(); }
  QLineEdit* Edit() { return Box()->lineEdit(); }
  QWidget* RightView() { return Frame()->GetRightView()->Widget(); }
  void Choose(const QString& text) {
    Box()->setCurrentIndex(Box()->findText(text));
    test::ProcessEvents();
  }
  test::FrameFixture m_fx;
};

TEST_F(ZoomComboTest, ListHoldsTheSeventeenZoomTextsAndStartsAt100) {
  const QStringList expected = {"5000%", "4000%", "3000%", "2000%", "1000%", "800%", "600%", "400%", "300%",
                                "200%",  "150%",  "100%",  "75%",   "50%",   "25%",  "10%",  "X%"};
  ASSERT_EQ(Box()->count(), expected.size());
  for (int i = 0; i < Box()->count(); ++i) EXPECT_EQ(Box()->itemText(i), expected[i]);
  EXPECT_EQ(Box()->m_strList, ZOOM_LIST);
  EXPECT_EQ(Box()->m_strSaved, "100%") << "the zoom in force";
  EXPECT_EQ(Frame()->GetZoomText(), "100%");
  EXPECT_EQ(Box()->m_pFont.family(), "MS Scans Serif");
  EXPECT_EQ(Box()->m_pFont.pointSize(), 12);
  EXPECT_EQ(Box()->font().pointSize(), 12);

  CQuorvinCombo other;
  other.FillList("a\n\nb\n");
  EXPECT_EQ(other.count(), 2);
  EXPECT_EQ(other.m_strSaved, "a");
  other.FillList("");
  EXPECT_EQ(other.count(), 0);
  EXPECT_EQ(other.m_strSaved, "");
}

TEST(ZoomText, OnlyPositiveFiniteZoomsUpTo5000AreValid) {
  struct Row {
    const char* text;
    bool valid;
  } rows[] = {{"100%", true}, {" 150 ", true}, {"12.5%", true}, {"1%", true}, {"5000%", true}, {"X%", true},
              {"x%", true},   {"0.5%", false}, {"0", false},     {"-50%", false}, {"nan", false}, {"inf", false},
              {"1e9%", false}, {"5001%", false}, {"", false},    {"%", false},    {"12,5%", false}, {"50%%", false}};
  for (const Row& r : rows) EXPECT_EQ(IsValidZoomText(r.text), r.valid) << r.text;
}

TEST_F(ZoomComboTest, KeysOfTheBox) {
  struct Row {
    const char* what;
    Qt::Key key;
    const char* before;  // item chosen first
    const char* typed;   // then typed over the edit text (nullptr: nothing)
    const char* after;   // the zoom text afterwards
    bool redraw;         // the right view is redisplayed
  };
  const Row rows[] = {
      {"Tab is swallowed", Qt::Key_Tab, "150%", nullptr, "150%", false},
      {"Enter redisplays with the typed text", Qt::Key_Return, "150%", "33%", "33%", true},
      {"keypad Enter too", Qt::Key_Enter, "75%", nullptr, "75%", true},
      {"Escape goes back to the zoom in force, view not told", Qt::Key_Escape, "200%", nullptr, "75%", false},
      {"Escape also after typing", Qt::Key_Escape, "25%", "7%", "75%", false},
      {"a negative zoom is refused", Qt::Key_Return, "150%", "-50%", "75%", false},
      {"zero is refused", Qt::Key_Return, "150%", "0", "75%", false},
      {"not a number is refused", Qt::Key_Return, "150%", "nan", "75%", false},
      {"infinity is refused", Qt::Key_Return, "150%", "inf", "75%", false},
      {"an exponent beyond the list is refused", Qt::Key_Return, "150%", "1e9%", "75%", false},
      {"beyond 5000% is refused", Qt::Key_Return, "150%", "6000%", "75%", false},
      {"a plain number is taken", Qt::Key_Return, "150%", "12.5", "12.5", true},
      {"fit is taken", Qt::Key_Return, "150%", "X%", "X%", true},
      {"Up does not move the selection", Qt::Key_Up, "200%", nullptr, "200%", false},
      {"Down does not move the selection", Qt::Key_Down, "200%", nullptr, "200%", false},
  };
  for (const Row& r : rows) {
    Choose(r.before);
    if (r.typed) {
      Edit()->selectAll();
      QTest::keyClicks(Edit(), r.typed);
    }
    PaintCounter paints(RightView());
    QTest::keyClick(Edit(), r.key);
    EXPECT_EQ(Frame()->GetZoomText(), r.after) << r.what;
    EXPECT_EQ(paints.count > 0, r.redraw) << r.what;
    EXPECT_TRUE(Edit()->hasFocus()) << r.what;
  }
  Choose("5000%");
  KeepScreenshot(Box()->grab().toImage(), "zoom-5000");
  // The longest zoom text fits in the edit part.
  const QFontMetrics fm(Edit()->font());
  EXPECT_GE(Edit()->width(), fm.horizontalAdvance("5000%") + 4);
  EXPECT_GE(Box()->width(), ZOOM_BOX_CX);
  // Typing alone changes the text but does not redisplay.
  Choose("100%");
  PaintCounter paints(RightView());
  Edit()->selectAll();
  QTest::keyClicks(Edit(), "42%");
  EXPECT_EQ(Frame()->GetZoomText(), "42%");
  EXPECT_EQ(paints.count, 0);
}

TEST_F(ZoomComboTest, EditingKeysStillEditTheText) {
  Edit()->selectAll();
  QTest::keyClicks(Edit(), "25");
  QTest::keyClick(Edit(), Qt::Key_Home);
  QTest::keyClicks(Edit(), "1");
  QTest::keyClick(Edit(), Qt::Key_End);
  QTest::keyClicks(Edit(), "0%");
  QTest::keyClick(Edit(), Qt::Key_Backspace);
  EXPECT_EQ(Frame()->GetZoomText(), "1250");
}

TEST_F(ZoomComboTest, ChoosingFromTheListRedisplaysAtOnce) {
  PaintCounter paints(RightView());
  Box()->showPopup();
  test::ProcessEvents(50);
  QAbstractItemView* list = Box()->view();
  list->setCurrentIndex(list->model()->index(Box()->findText("25%"), 0));
  QTest::keyClick(list, Qt::Key_Return);
  test::ProcessEvents();
  EXPECT_EQ(Frame()->GetZoomText(), "25%");
  EXPECT_EQ(Edit()->text(), "25%");
  EXPECT_GT(paints.count, 0);
}

TEST_F(ZoomComboTest, HotFrameUnderThePointerFlatWhenItLeaves) {
  Frame()->setFocus();  // without the focus only the pointer lights the box
  test::ProcessEvents();
  ASSERT_FALSE(Box()->m_bHasFocus);
  const QPoint outside = Frame()->mapToGlobal(QPoint(Frame()->width() / 2, Frame()->height() - 5));
  QCursor::setPos(outside);
  test::ProcessEvents(20);
  const QImage flat = Box()->grab().toImage();
  EXPECT_EQ(Box()->FrameKind(), 1);
  EXPECT_EQ(flat.pixel(0, 0), Box()->m_crFace.rgb());
  KeepScreenshot(flat, "zoom-flat");

  QCursor::setPos(Box()->mapToGlobal(Box()->rect().center()));
  QMouseEvent move(QEvent::MouseMove, QPointF(Box()->rect().center()), QPointF(QCursor::pos()), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Box(), &move);
  EXPECT_TRUE(Box()->m_bPainted);
  EXPECT_TRUE(Box()->IsTracking());
  EXPECT_EQ(Box()->FrameKind(), 2);
  const QImage hot = Box()->grab().toImage();
  EXPECT_EQ(hot.pixel(0, 0), Box()->m_crShadow.rgb());
  EXPECT_EQ(hot.pixel(hot.width() - 1, hot.height() - 1), Box()->m_crHilite.rgb());
  KeepScreenshot(hot, "zoom-hot");

  QCursor::setPos(outside);
  test::ProcessEvents(40);
  EXPECT_FALSE(Box()->m_bPainted);
  EXPECT_FALSE(Box()->IsTracking());
  EXPECT_EQ(Box()->grab().toImage().pixel(0, 0), Box()->m_crFace.rgb());

  // With the focus the box stays lit.
  Edit()->setFocus();
  test::ProcessEvents();
  EXPECT_TRUE(Box()->m_bHasFocus);
  EXPECT_EQ(Box()->FrameKind(), 2);
}

}  // namespace
