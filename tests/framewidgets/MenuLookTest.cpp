// The menus and tool bars as a user sees them, in both language sets: item geometry,
// highlight, icon boxes, embossed disabled items, bullets, tool-bar images. Set
// QUORVIN_SCREENSHOTS to a folder to keep the pictures.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <cstdlib>

#include "Screenshots.h"
#include "resources/Strings.h"
#include "TestSupport.h"
#include "app/FileTypes.h"
#include "app/QuorvinApp.h"
#include "frame/MainFrame.h"
#include "frame/MenuStyle.h"
#include "frame/OwnerDrawMenu.h"
#include "resources/CommandIds.h"
#include "text/QuorvinDoc.h"

namespace {

class MenuLookTest : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    AfxGetQuorvinApp()->m_bJapanese = GetParam();
    SetResourceLanguage(GetParam());
    m_fx = std::make_unique<test::FrameFixture>();
  }
  void TearDown() override {
    for (QMenu* m : m_open) m->hide();
    m_fx.reset();
    AfxGetQuorvinApp()->m_bJapanese = false;
    SetResourceLanguage(false);
  }
  CMainFrame* Frame() { return m_fx->Frame(); }
  QString Lang() const { return GetParam() ? "ja" : "en"; }

  // Opens a pop-up as the user would and waits for it to be laid out.
  QMenu* Show(QMenu* menu) {
    if (!menu) return nullptr;
    if (menu->actions().contains(Frame()->Action(ID_APP_EXIT)) && !Frame()->Action(ID_FILE_MRU_FIRST)) {
      // Opening the File menu rebuilds the recent files around this action.
      ADD_FAILURE() << "no action for the recent-file entry: the File menu cannot be opened";
      return nullptr;
    }
    menu->popup(Frame()->mapToGlobal(QPoint(10, 30)));
    test::ProcessEvents(30);
    m_open.push_back(menu);
    return menu;
  }
  std::vector<QMenu*> TopMenus() {
    std::vector<QMenu*> menus;
    for (QAction* a : Frame()->menuBar()->actions())
      if (a->menu()) menus.push_back(a->menu());
    return menus;
  }
  QMenu* MenuWith(int id) {
    std::vector<QMenu*> todo = TopMenus();
    while (!todo.empty()) {
      QMenu* m = todo.back();
      todo.pop_back();
      for (QAction* a : m->actions()) {
        if (a->data().toInt() == id && !a->menu()) return m;
        if (a->menu()) todo.push_back(a->menu());
      }
    }
    return nullptr;
  }
  QAction* ActionIn(QMenu* m, int id) {
    for (QAction* a : m->actions())
      if (a->data().toInt() == id) return a;
    return nullptr;
  }
  // The item's picture, cut from a grab of its menu.
  QImage ItemImage(QMenu* m, QAction* a) { return m->grab(m->actionGeometry(a)).toImage(); }

  std::unique_ptr<test::FrameFixture> m_fx;
  std::vector<QMenu*> m_open;
};

TEST_P(MenuLookTest, EveryItemMeasuredByTheRulesAndNothingClipped) {
  std::vector<QMenu*> menus = TopMenus();
  for (size_t i = 0; i < menus.size(); ++i) {
    QMenu* m = Show(menus[i]);
    if (!m) continue;
    EXPECT_EQ(m->style(), CMenuStyle::Instance());
    const QFontMetrics fm(m->font());
    int widest = 0;
    for (QAction* a : m->actions()) {
      if (!a->isVisible()) continue;
      const MenuItemExtent e = COwnerDrawMenu::Instance().MeasureItem(a->text(), a->isSeparator(), a->menu(), m->font());
      widest = std::max(widest, e.cx + (a->isSeparator() ? 0 : MENU_SYSTEM_EXTRA_CX));
      const QRect r = m->actionGeometry(a);
      if (a->isSeparator()) {
        EXPECT_EQ(r.height(), 9) << m->title().toStdString();
        continue;
      }
      EXPECT_EQ(r.height(), e.cy) << a->text().toStdString();
      EXPECT_GE(r.height(), 20);
      EXPECT_EQ(r.height() % 2, 0);
      // Label from x = 22, accelerator ending 24 pixels before the right edge, at least
      // 30 pixels between them.
      QString label = a->text(), accel;
      const qsizetype tab = label.indexOf('\t');
      if (tab >= 0) {
        accel = label.mid(tab + 1);
        label = label.left(tab);
      }
      const int labelCx = fm.size(Qt::TextShowMnemonic, label).width();
      const int accelCx = fm.horizontalAdvance(accel);
      const int need = accel.isEmpty() ? 22 + labelCx : 22 + labelCx + 4 + accelCx + 24;
      EXPECT_LE(need + (a->menu() ? 12 : 0), r.width()) << a->text().toStdString();
    }
    // The menu is as wide as its widest item with what the system adds to it (plus its
    // frame and margins).
    const int frame = 2 * (m->style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, m) +
                           m->style()->pixelMetric(QStyle::PM_MenuHMargin, nullptr, m));
    EXPECT_EQ(m->actionGeometry(m->actions().front()).width(), widest) << m->title().toStdString();
    EXPECT_EQ(m->width(), widest + frame) << m->title().toStdString();
    KeepScreenshot(m->grab().toImage(), QString("menu-%1-%2").arg(Lang()).arg(i));
    for (QAction* a : m->actions())
      if (a->menu()) {
        QMenu* sub = Show(a->menu());
        KeepScreenshot(sub->grab().toImage(), QString("menu-%1-%2-%3").arg(Lang()).arg(i).arg(sub->title()));
        sub->hide();
      }
    m->hide();
  }
}

TEST_P(MenuLookTest, DisabledItemsAreEmbossed) {
  QMenu* edit = Show(MenuWith(ID_EDIT_PASTE));
  ASSERT_TRUE(edit);
  QAction* paste = ActionIn(edit, ID_EDIT_PASTE);
  ASSERT_FALSE(paste->isEnabled());
  const MenuColours c = MenuColours::FromPalette(edit->palette());
  auto count = [](const QImage& img, QRect area, QRgb colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) n += (img.pixel(x, y) | 0xFF000000u) == (colour | 0xFF000000u);
    return n;
  };
  QImage img = ItemImage(edit, paste);
  const QRect iconArea(2, (img.height() - 16) / 2, 17, 17);
  EXPECT_GT(count(img, iconArea, 0x7F7F7F), 10);
  EXPECT_GT(count(img, iconArea, 0xFFFFFF), 5);
  const QRect textArea(22, 0, img.width() - 22, img.height());
  EXPECT_GT(count(img, textArea, 0xFFFFFF), 5);  // the white copy under the grey text
  EXPECT_EQ(count(img, textArea, c.text.rgb()), 0);
  KeepScreenshot(img, "item-" + Lang() + "-paste-disabled");

  // Selected, the disabled item shows grey text on the highlight, no white copy.
  edit->setActiveAction(paste);
  test::ProcessEvents(20);
  img = ItemImage(edit, paste);
  EXPECT_EQ(img.pixel(img.width() - 3, 1), c.highlight.rgb());
  EXPECT_EQ(count(img, textArea, 0xFFFFFF), 0);
  KeepScreenshot(img, "item-" + Lang() + "-paste-selected");
}

TEST_P(MenuLookTest, HighlightStartsAfterTheIconColumn) {
  QMenu* view = Show(MenuWith(ID_VIEW_REFRESH));
  ASSERT_TRUE(view);
  const MenuColours c = MenuColours::FromPalette(view->palette());
  QAction* refresh = ActionIn(view, ID_VIEW_REFRESH);
  view->setActiveAction(refresh);
  test::ProcessEvents(20);
  QImage img = ItemImage(view, refresh);
  const int mid = img.height() / 2;
  EXPECT_NE(img.pixel(19, 1), c.highlight.rgb());
  EXPECT_EQ(img.pixel(20, 1), c.highlight.rgb());
  EXPECT_EQ(img.pixel(img.width() - 1, mid), c.highlight.rgb());
  // Hovered icon without a marked image sits in a raised box.
  EXPECT_EQ(img.pixel(1, (img.height() - 19) / 2), c.hilite.rgb());
  EXPECT_EQ(img.pixel(19, (img.height() - 19) / 2 + 18), c.shadow.rgb());
  KeepScreenshot(img, "item-" + Lang() + "-refresh-selected");

  // An item without an icon is highlighted from the left edge.
  QMenu* file = Show(MenuWith(ID_APP_EXIT));
  if (!file) return;
  QAction* exit = ActionIn(file, ID_APP_EXIT);
  file->setActiveAction(exit);
  test::ProcessEvents(20);
  img = ItemImage(file, exit);
  EXPECT_EQ(img.pixel(0, 1), c.highlight.rgb());
}

TEST_P(MenuLookTest, CheckedItemsShowSunkenBoxesAndBullets) {
  QMenu* view = Show(MenuWith(ID_VIEW_EXPLORER));
  const MenuColours c = MenuColours::FromPalette(view->palette());
  QAction* explorer = ActionIn(view, ID_VIEW_EXPLORER);
  ASSERT_TRUE(explorer->isChecked());
  QImage img = ItemImage(view, explorer);
  const int boxTop = (img.height() - 19) / 2;
  EXPECT_EQ(img.pixel(1, boxTop), c.shadow.rgb());
  EXPECT_EQ(img.pixel(19, boxTop + 18), c.hilite.rgb());
  KeepScreenshot(img, "item-" + Lang() + "-explorer-checked");

  // The filter drop-down: the bullet on the active filter only.
  auto* button = qobject_cast<QToolButton*>(Frame()->ToolBar(0)->widgetForAction(Frame()->Action(ID_FILTER)));
  ASSERT_TRUE(button && button->menu());
  QMenu* filters = button->menu();
  Show(filters);
  EXPECT_EQ(filters->style(), CMenuStyle::Instance());
  KeepScreenshot(filters->grab().toImage(), "filter-" + Lang());
  int bullets = 0;
  for (QAction* a : filters->actions()) {
    const QImage item = ItemImage(filters, a);
    int dark = 0;
    for (int y = 3; y < item.height() - 3; ++y)
      for (int x = 3; x < 18; ++x) dark += qGray(item.pixel(x, y)) < 80;
    const bool active = a->data().toInt() == Frame()->FilterCmd();
    EXPECT_EQ(dark > 6, active) << a->text().toStdString();
    bullets += dark > 6;
  }
  EXPECT_EQ(bullets, 1);
}

TEST_P(MenuLookTest, ToolBarsCarryTheirImages) {
  Frame()->resize(1400, 500);
  Frame()->UpdateBarsForKind(VIEW_IMAGE);
  test::ProcessEvents(20);
  for (int band = 0; band < 4; ++band) {
    QToolBar* bar = Frame()->ToolBar(band);
    ASSERT_TRUE(bar && bar->isVisible()) << band;
    for (QAction* a : bar->actions()) {
      if (qobject_cast<QToolButton*>(bar->widgetForAction(a)) == nullptr) continue;
      const QIcon icon = a->icon();
      ASSERT_FALSE(icon.isNull()) << a->data().toInt();
      const QImage normal = icon.pixmap(QSize(22, 20), QIcon::Normal).toImage();
      const QImage hot = icon.pixmap(QSize(22, 20), QIcon::Active).toImage();
      const QImage disabled = icon.pixmap(QSize(22, 20), QIcon::Disabled).toImage();
      EXPECT_EQ(normal.size(), QSize(22, 20));
      EXPECT_EQ(qAlpha(normal.pixel(0, 19)), 0) << "key colour masked";
      if (band != 3) EXPECT_NE(normal, hot) << a->data().toInt();
      EXPECT_NE(normal, disabled) << a->data().toInt();
      // On a screen of twice the density the button shows the finer drawing.
      for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled}) {
        if (band == 3 && mode == QIcon::Active) continue;
        const QImage dense = icon.pixmap(QSize(22, 20), 2.0, mode).toImage();
        EXPECT_EQ(dense.size(), QSize(44, 40)) << a->data().toInt();
        EXPECT_NE(dense, icon.pixmap(QSize(22, 20), mode).toImage().scaled(44, 40)) << a->data().toInt();
      }
    }
    KeepScreenshot(bar->grab().toImage(), QString("bar-%1-%2").arg(Lang()).arg(band));
  }
  test::ProcessEvents(300);  // the buttons follow the enable rules
  KeepScreenshot(Frame()->grab().toImage(), "frame-" + Lang());
}

TEST_P(MenuLookTest, EnabledItemsShowTheirColourIcons) {
  test::TempDir dir;
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  const std::string path = dir.File("picture.png");
  ASSERT_TRUE(picture.save(QString::fromStdString(path)));
  m_fx->Doc()->OnOpenDocument(path);
  test::ProcessEvents(50);
  ASSERT_EQ(Frame()->ViewKind(), VIEW_IMAGE);
  QMenu* image = MenuWith(ID_IMAGE_TURN_LEFT);
  ASSERT_TRUE(image);
  Show(image);
  KeepScreenshot(image->grab().toImage(), "image-menu-enabled-" + Lang());
  for (int id : {ID_ZOOM_IN, ID_IMAGE_TURN_LEFT, ID_IMAGE_MIRROR_VERTICAL}) {
    QAction* a = ActionIn(image, id);
    ASSERT_TRUE(a && a->isEnabled()) << id;
    const QImage item = ItemImage(image, a);
    int coloured = 0;
    for (int y = 0; y < item.height(); ++y)
      for (int x = 2; x < 18; ++x) {
        const QColor c = QColor::fromRgb(item.pixel(x, y));
        coloured += c.hsvSaturation() > 100;
      }
    EXPECT_GT(coloured, 8) << id;
  }
}

TEST_P(MenuLookTest, MenuImagesAreDrawnFinerOnDenseScreens) {
  const COwnerDrawMenu& menus = COwnerDrawMenu::Instance();
  const MenuImageRef zoomIn = menus.LookupIcon(ID_ZOOM_IN, false).normal;
  ASSERT_FALSE(zoomIn.IsNull());
  const QImage one = menus.MenuImage(zoomIn), two = menus.MenuImage(zoomIn, 2);
  EXPECT_EQ(two.size(), QSize(32, 30));
  EXPECT_EQ(two.deviceIndependentSize(), QSizeF(one.size()));
  // An item drawn at twice the density carries the finer image in its icon column.
  MenuDrawItem item;
  item.nCmd = ID_ZOOM_IN;
  item.text = "Zoom in";
  item.bEnabled = true;
  item.cx = 120;
  item.cy = 20;
  const QImage drawn = menus.DrawItem(item, QFont(), MenuColours::FromPalette(QApplication::palette()), 2.0);
  ASSERT_EQ(drawn.size(), QSize(240, 40));
  const QImage column = drawn.copy(4, (20 - 16) / 2 * 2, 32, 30).convertToFormat(QImage::Format_RGB32);
  int same = 0, opaque = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 32; ++x)
      if (qAlpha(two.pixel(x, y)) == 255) {
        ++opaque;
        same += column.pixel(x, y) == (two.pixel(x, y) | 0xFF000000u);
      }
  ASSERT_GT(opaque, 100);
  EXPECT_EQ(same, opaque);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, MenuLookTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Japanese" : "English"; });

}  // namespace
