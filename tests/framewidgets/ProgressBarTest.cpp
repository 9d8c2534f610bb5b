// The status-bar progress bar: where it sits in its pane and what the pane shows afterwards.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>

#include "Screenshots.h"
#include "TestSupport.h"
#include "frame/MainFrame.h"
#include "frame/ProgressBar.h"

namespace {

QRect PaneRect(CMainFrame* f, int pane) { return f->StatusPane(pane)->geometry(); }

TEST(ProgressBarTest, SitsAfterTheCaptionAndFollowsThePane) {
  test::FrameFixture fx;
  CMainFrame* f = fx.Frame();
  f->resize(900, 600);
  test::ProcessEvents();
  f->SetStatusText(0, "previous text");
  {
    CProgressBar bar("Progress", 40, 10, false, 0);
    test::ProcessEvents();
    ASSERT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.parentWidget(), f->MessageBar());
    EXPECT_EQ(f->GetStatusText(0), "Progress");

    auto check = [&] {
      const QRect pane = PaneRect(f, 0);
      const QFontMetrics fm(f->MessageBar()->font());
      const int left = pane.left() + fm.horizontalAdvance("Progress") + 4 * fm.horizontalAdvance(' ');
      const int rest = pane.left() + pane.width() - left;
      EXPECT_EQ(bar.geometry().left(), left);
      EXPECT_NEAR(bar.geometry().width(), rest * 40 / 100, 1);
      EXPECT_EQ(bar.geometry().top() - pane.top(), pane.height() / 10);
      EXPECT_EQ(pane.top() + pane.height() - (bar.geometry().top() + bar.geometry().height()), pane.height() / 10);
    };
    check();
    const int widthBefore = bar.width();
    f->resize(600, 600);
    test::ProcessEvents(20);
    check();
    EXPECT_LT(bar.width(), widthBefore);

    bar.SetPos(4);
    EXPECT_EQ(bar.Pos(), 4);
    KeepScreenshot(f->MessageBar()->grab().toImage(), "progress");
    for (int i = 0; i < 6; ++i) bar.StepIt();
    EXPECT_EQ(bar.Pos(), 10);
    bar.StepIt();  // past the end it starts over
    EXPECT_EQ(bar.Pos(), 1);
    bar.SetPos(99);
    EXPECT_EQ(bar.Pos(), 10);
  }
  // Pane 0 goes back to the idle blank, not to what it showed before.
  EXPECT_EQ(f->GetStatusText(0), " ");
}

TEST(ProgressBarTest, OtherPanesGetTheirTextBack) {
  test::FrameFixture fx;
  CMainFrame* f = fx.Frame();
  f->SetInfoPanes("640x480x24b", "png");
  CProgressBar bar("", 100, 0, true, 1);
  test::ProcessEvents();
  ASSERT_TRUE(bar.isVisible());
  EXPECT_EQ(bar.geometry().left(), PaneRect(f, 1).left());
  EXPECT_EQ(bar.geometry().width(), PaneRect(f, 1).width());
  EXPECT_EQ(bar.maximum(), 1);  // nothing to count: an empty bar, not a busy one
  bar.Clear();
  EXPECT_FALSE(bar.isVisible());
  EXPECT_EQ(f->GetStatusText(1), "640x480x24b");
  EXPECT_EQ(f->GetStatusText(2), "png");
  bar.Clear();  // twice is harmless
  EXPECT_EQ(f->GetStatusText(1), "640x480x24b");
}

TEST(ProgressBarTest, NothingWithoutAStatusBar) {
  ASSERT_EQ(AfxGetMainFrame(), nullptr);
  CProgressBar bar("Progress", 40, 10, false, 0);
  EXPECT_FALSE(bar.isVisible());
  EXPECT_EQ(bar.parentWidget(), nullptr);
  bar.StepIt();
  bar.Clear();
  {
    test::FrameFixture fx;
    CProgressBar none;
    EXPECT_FALSE(none.Create("Progress", 40, 10, false, 7));  // no such pane
  }
}

}  // namespace
