// The main window under the Fusion style with a dark palette: what follows the palette
// (menus, tool bars, the grid's captions, the media bar) stays legible, what is a fixed
// colour of the program stays as it is. Set QUORVIN_SCREENSHOTS to keep the pictures.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QStyleFactory>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "Screenshots.h"
#include "TestSupport.h"
#include "app/FileTypes.h"
#include "frame/MainFrame.h"
#include "resources/CommandIds.h"
#include "text/QuorvinDoc.h"
#include "thumbs/FolderView.h"
#include "thumbs/ThumbnailGrid.h"
#include "thumbs/ThumbnailItem.h"

namespace {

// The dark palette Fusion users commonly set.
QPalette DarkPalette() {
  QPalette p;
  const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, window);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::Light, QColor(80, 80, 80));
  p.setColor(QPalette::Midlight, QColor(66, 66, 66));
  p.setColor(QPalette::Mid, QColor(40, 40, 40));
  p.setColor(QPalette::Dark, QColor(25, 25, 25));
  p.setColor(QPalette::Shadow, QColor(10, 10, 10));
  p.setColor(QPalette::Highlight, QColor(42, 130, 218));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(127, 127, 127));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(127, 127, 127));
  return p;
}

int Contrast(QRgb a, QRgb b) { return std::abs(qGray(a) - qGray(b)); }

// Pixels of the image that stand out from its most common colour.
int InkPixels(const QImage& image, int threshold = 80) {
  const QRgb ground = image.pixel(0, 0);
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += Contrast(image.pixel(x, y), ground) > threshold;
  return n;
}

class DarkPaletteTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_style = QApplication::style()->name();
    m_palette = QApplication::palette();
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(DarkPalette());
    m_fx = std::make_unique<test::FrameFixture>();
    for (const char* name : {"a.png", "b.png", "c.png"})
      m_dir.Write(name, test::EncodedPicture(60, 40, QColor(200, 60, 40), "PNG"));
    m_fx->Frame()->resize(900, 600);
  }
  void TearDown() override {
    m_fx.reset();
    QApplication::setStyle(QStyleFactory::create(m_style));
    QApplication::setPalette(m_palette);
  }
  CMainFrame* Frame() { return m_fx->Frame(); }

  QString m_style;
  QPalette m_palette;
  test::TempDir m_dir;
  std::unique_ptr<test::FrameFixture> m_fx;
};

}  // namespace

TEST_F(DarkPaletteTest, TheGridsCaptionsAndTheMenusStayLegible) {
  Frame()->ShowPathInTree(m_dir.Path());
  test::ProcessEvents(300);
  auto* folder = dynamic_cast<CFolderView*>(Frame()->GetRightView());
  ASSERT_NE(folder, nullptr);
  ASSERT_EQ(folder->m_items.size(), 3u);
  folder->SetHot(1, false);
  test::ProcessEvents(50);
  const QImage grid = folder->viewport()->grab().toImage();
  KeepScreenshot(Frame()->grab().toImage(), "dark-folder");

  // The view's grey stays the program's own; a caption's name stands out from its band,
  // on the hot cell and on the others.
  EXPECT_EQ(grid.pixel(grid.width() - 2, grid.height() - 2) & 0xFFFFFF, 0xA8A8A8u);
  for (int cell : {0, 1}) {
    const CellRects r = CellRectsAt(folder->m_items[static_cast<size_t>(cell)]->m_rcCell.topLeft(), folder->Metrics());
    EXPECT_GT(InkPixels(grid.copy(r.captionText)), 8) << "cell " << cell << ": the name cannot be read on its band";
    EXPECT_GT(InkPixels(grid.copy(r.description)), 8) << "cell " << cell << ": the description cannot be read";
  }

  // The menus are drawn in the palette's colours.
  QMenu* view = nullptr;
  for (QAction* a : Frame()->menuBar()->actions())
    if (a->menu() && a->menu()->actions().size() > 5) view = a->menu();
  ASSERT_NE(view, nullptr);
  view->popup(Frame()->mapToGlobal(QPoint(40, 40)));
  test::ProcessEvents(50);
  const QImage menu = view->grab().toImage();
  KeepScreenshot(menu, "dark-menu");
  view->hide();
  EXPECT_LT(qGray(menu.pixel(menu.width() / 2, menu.height() / 2)), 128) << "a light menu on a dark desktop";
  EXPECT_GT(InkPixels(menu), 200) << "the menu's texts do not stand out";
  // The check mark of a ticked item is drawn in the text colour, not black on the dark menu.
  QAction* toolbar = nullptr;  // View -> Toolbar, ticked: a bullet
  for (QAction* a : view->actions())
    if (a->data().toInt() == ID_VIEW_TOOLBAR) toolbar = a;
  ASSERT_TRUE(toolbar && toolbar->isChecked());
  const QRect item = view->actionGeometry(toolbar);
  const QImage mark = menu.copy(item.left() + 6, item.center().y() - 3, 8, 7);  // the bullet
  int light = 0;
  for (int y = 0; y < mark.height(); ++y)
    for (int x = 0; x < mark.width(); ++x) light += qGray(mark.pixel(x, y)) > 150;
  EXPECT_GT(light, 6) << "the check mark cannot be seen";

  // Every tool-bar image stands out from the bar.
  for (int band : {0, 1}) {
    QToolBar* bar = Frame()->ToolBar(band);
    for (QAction* a : bar->actions()) {
      auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
      if (!button || !button->isVisible()) continue;
      const QImage face = button->grab().toImage();
      // (A disabled button keeps its embossed grey and white.)
      EXPECT_GT(InkPixels(face, 60), 20) << a->data().toInt();
    }
  }
}
