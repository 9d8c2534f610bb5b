// The plain rules behind the program's menus, tool-bar images and status-bar progress bar.

#include <gtest/gtest.h>

#include <QPainter>
#include <set>

#include "frame/BarImages.h"
#include "frame/MenuStyleRules.h"
#include "frame/ProgressBar.h"
#include "resources/CommandIds.h"

namespace {

TEST(MenuMeasure, ItemSizesFollowTheRules) {
  struct Row {
    const char* what;
    bool sep, sub;
    MenuTextExtents text;
    MenuItemExtent expected;
  };
  const Row rows[] = {
      {"separator", true, false, {50, 15, false, 0, 0}, {26, 9}},
      {"label only", false, false, {40, 15, false, 0, 0}, {63, 20}},
      {"label and accelerator", false, false, {40, 15, true, 35, 15}, {40 + 35 + 30 + 23, 20}},
      {"sub-menu", false, true, {40, 15, false, 0, 0}, {40 + 20 + 23, 20}},
      {"sub-menu with accelerator", false, true, {40, 15, true, 10, 15}, {40 + 10 + 30 + 20 + 23, 20}},
      {"tall text made even", false, false, {10, 21, false, 0, 0}, {33, 24}},
      {"tall text already even", false, false, {10, 22, false, 0, 0}, {33, 24}},
      {"taller accelerator", false, false, {10, 15, true, 10, 25}, {73, 28}},
      {"accelerator height ignored without a tab", false, false, {10, 15, false, 0, 40}, {33, 20}},
      {"empty label", false, false, {0, 0, false, 0, 0}, {23, 20}},
  };
  for (const Row& r : rows) EXPECT_EQ(MeasureMenuItem(r.sep, r.sub, r.text), r.expected) << r.what;
}

TEST(MenuMeasure, TextSplitsAtTheFirstTab) {
  struct Row {
    const char* text;
    const char* label;
    const char* accel;
    bool bAccel;
  };
  const Row rows[] = {
      {"&Open...\tCtrl+O", "&Open...", "Ctrl+O", true},
      {"Save &As...", "Save &As...", "", false},
      {"a\tb\tc", "a", "b\tc", true},
      {"\tF5", "", "F5", true},
      {"", "", "", false},
  };
  for (const Row& r : rows) {
    QString label, accel;
    bool bAccel = false;
    SplitMenuText(QString::fromUtf8(r.text), label, accel, bAccel);
    EXPECT_EQ(label, QString::fromUtf8(r.label)) << r.text;
    EXPECT_EQ(accel, QString::fromUtf8(r.accel)) << r.text;
    EXPECT_EQ(bAccel, r.bAccel) << r.text;
  }
}

TEST(MenuDraw, IconBoxAndTextColour) {
  struct Row {
    bool selected, enabled, checked, bothLists;
    MenuIconBox expected;
  };
  const Row rows[] = {
      {true, true, true, true, MenuIconBox::Sunken},   {true, true, true, false, MenuIconBox::Sunken},
      {true, true, false, false, MenuIconBox::Raised}, {true, true, false, true, MenuIconBox::None},
      {true, false, true, false, MenuIconBox::None},   {true, false, false, false, MenuIconBox::None},
      {false, true, true, true, MenuIconBox::Sunken},  {false, false, true, false, MenuIconBox::Sunken},
      {false, true, false, false, MenuIconBox::None},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ChooseMenuIconBox(r.selected, r.enabled, r.checked, r.bothLists), r.expected)
        << r.selected << r.enabled << r.checked << r.bothLists;
  EXPECT_EQ(InvertRgb(0x000000), 0xFFFFFFu);
  EXPECT_EQ(InvertRgb(0x123456), 0xEDCBA9u);
  EXPECT_EQ(InvertRgb(0xFF000000), 0xFFFFFFu);
}

TEST(MenuImages, TwoParallelTablesOf45Entries) {
  const auto& normal = MenuImageTable(false);
  const auto& disabled = MenuImageTable(true);
  // 41 of the original menus and the four thumbnail sizes' radio marks.
  ASSERT_EQ(normal.size(), 45u);
  ASSERT_EQ(disabled.size(), 45u);
  std::set<int> seen;
  for (size_t i = 0; i < normal.size(); ++i) {
    EXPECT_EQ(normal[i].nCmd, disabled[i].nCmd) << i;
    EXPECT_TRUE(seen.insert(normal[i].nCmd).second) << "twice: " << normal[i].nCmd;
    for (const MenuImageEntry* e : {&normal[i], &disabled[i]}) {
      if (e->nList != MIL_NONE) EXPECT_LT(e->nImage, MenuImageCount(e->nList)) << e->nCmd;
      if (e->nMarkedList != MIL_NONE) EXPECT_LT(e->nMarkedImage, MenuImageCount(e->nMarkedList)) << e->nCmd;
    }
  }
}

TEST(MenuImages, LookupGivesNormalMarkedAndDisabledIcons) {
  struct Row {
    int cmd;
    bool checked;
    MenuImageRef normal, disabled;
    bool both;
  };
  const Row rows[] = {
      {ID_FILE_OPEN, false, {183, 1}, {201, 1}, false},
      {ID_EDIT_PASTE, false, {183, 7}, {201, 7}, false},
      {ID_VIEW_BACKCOLOR, false, {183, 12}, {201, 12}, false},
      {ID_VIEW_EXPLORER, true, {183, 13}, {201, 13}, true},
      {ID_APP_ABOUT, false, {183, 14}, {201, 14}, false},
      {ID_VIEW_OPTION, false, {183, 15}, {201, 15}, false},
      {ID_HELP_USING, false, {183, 16}, {201, 16}, false},
      {ID_VIEW_TOOLBAR, false, {185, 1}, {185, 1}, true},
      {ID_VIEW_STATUS_BAR, true, {185, 0}, {185, 0}, true},
      {ID_FILTER, false, {181, 0}, {202, 0}, false},
      {ID_ZOOM_FULL, false, {181, 4}, {202, 4}, false},
      {ID_VIEW_FULLSCREEN, true, {181, 5}, {202, 5}, true},
      {ID_FILE_FIRST, false, {181, 6}, {202, 6}, false},
      {ID_FILE_LAST, false, {181, 9}, {202, 9}, false},
      {ID_IMAGE_MIRROR_HORIZONTAL, false, {225, 2}, {225, 2}, false},
      {ID_VIEW_REFRESH, false, {185, 4}, {185, 4}, false},
      {ID_WINDOW_TOPWINDOW, true, {185, 3}, {185, 3}, true},
      {ID_FILTER_ALL_MEDIA, true, {185, 0}, {185, 0}, true},
      {ID_FILTER_MOVIE, false, {185, 1}, {185, 1}, true},
      // A checked command of the table without a marked image keeps its own icon.
      {ID_FILE_OPEN, true, {183, 1}, {201, 1}, false},
      // A checked item without an entry of its own gets the general mark.
      {ID_APP_EXIT, true, {183, 10}, {201, 10}, false},
      {ID_APP_EXIT, false, {}, {}, false},
      {ID_EDIT_SELECT_ALL, false, {}, {}, false},
  };
  const CMenuImageRegistry registry;
  for (const Row& r : rows) {
    const MenuIconChoice c = registry.Lookup(r.cmd, r.checked);
    EXPECT_EQ(c.normal, r.normal) << r.cmd << " checked " << r.checked;
    EXPECT_EQ(c.disabled, r.disabled) << r.cmd << " checked " << r.checked;
    if (!r.normal.IsNull()) EXPECT_EQ(c.bEntryHasBothLists, r.both) << r.cmd;
    EXPECT_EQ(c.HasIcon(), !r.normal.IsNull()) << r.cmd;
  }
}

TEST(BarImagesTest, EveryStripIsThereInItsSize) {
  for (int list : MenuImageLists()) {
    const QImage strip = LoadBitmapStrip(list);
    ASSERT_FALSE(strip.isNull()) << list;
    EXPECT_EQ(strip.width(), MenuImageCount(list) * MENU_ICON_CX) << list;
    EXPECT_EQ(strip.height(), MENU_ICON_CY) << list;
  }
  const std::pair<int, int> bars[] = {{193, 6}, {188, 6}, {213, 5}, {212, 5}, {192, 6}, {191, 6}, {224, 4}};
  for (auto [id, n] : bars) {
    const QImage strip = LoadBitmapStrip(id);
    ASSERT_FALSE(strip.isNull()) << id;
    EXPECT_EQ(strip.width(), n * BAR_IMAGE_CX) << id;
    EXPECT_EQ(strip.height(), BAR_IMAGE_CY) << id;
    // Every image has a drawing on its key-coloured ground.
    const QRgb key = BottomLeftKey(strip);
    for (int i = 0; i < n; ++i) {
      const QImage image = CutMaskedImage(strip, i, BAR_IMAGE_CX, key);
      int opaque = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) == 255;
      EXPECT_GT(opaque, 40) << id << " image " << i;
      EXPECT_EQ(qAlpha(image.pixel(0, image.height() - 1)), 0) << id << " image " << i;
    }
  }
  EXPECT_TRUE(LoadBitmapStrip(999).isNull());
  EXPECT_FALSE(ApplicationIcon().pixmap(48, 48).isNull());

  // For dense screens every strip is drawn again at twice the size: a finer drawing of the
  // same images, not the small one with its pixels doubled.
  std::vector<int> all = MenuImageLists();
  for (auto [id, n] : bars) all.push_back(id);
  for (int id : all) {
    const QImage one = LoadBitmapStrip(id), two = LoadBitmapStrip(id, 2);
    ASSERT_FALSE(two.isNull()) << id;
    EXPECT_EQ(two.size(), one.size() * 2) << id;
    EXPECT_EQ(two.devicePixelRatio(), 2.0) << id;
    EXPECT_EQ(two.deviceIndependentSize(), QSizeF(one.size())) << id;
    EXPECT_NE(two, one.scaled(one.size() * 2)) << id;
  }
  EXPECT_FALSE(QImage(APP_ICON_PATH).isNull());
}

TEST(BarImagesTest, KeyColourBecomesTransparent) {
  QImage strip(6, 2, QImage::Format_RGB32);
  strip.fill(qRgb(10, 20, 30));
  strip.setPixel(0, 1, qRgb(1, 2, 3));  // bottom-left: the key
  strip.setPixel(4, 0, qRgb(1, 2, 3));
  const QRgb key = BottomLeftKey(strip);
  EXPECT_EQ(key, qRgb(1, 2, 3));
  const QImage first = CutMaskedImage(strip, 0, 3, key);
  const QImage second = CutMaskedImage(strip, 1, 3, key);
  ASSERT_EQ(first.size(), QSize(3, 2));
  EXPECT_EQ(qAlpha(first.pixel(0, 1)), 0);
  EXPECT_EQ(first.pixel(1, 1), qRgb(10, 20, 30));
  EXPECT_EQ(qAlpha(second.pixel(1, 0)), 0);
  EXPECT_EQ(second.pixel(0, 0), qRgb(10, 20, 30));
  EXPECT_TRUE(CutMaskedImage(strip, 2, 3, key).isNull());
  EXPECT_TRUE(CutMaskedImage(QImage(), 0, 3, key).isNull());
}

TEST(BarImagesTest, EmbossedLookIsGreyWithAWhiteEdgeBelowRight) {
  // A 3 x 3 icon: black in the top-left 2 x 2, white elsewhere, one transparent pixel.
  QImage icon(3, 3, QImage::Format_ARGB32);
  icon.fill(Qt::white);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) icon.setPixel(x, y, qRgb(0, 0, 0));
  icon.setPixel(2, 2, 0);
  QImage dest(8, 8, QImage::Format_RGB32);
  const QRgb ground = qRgb(0xC0, 0xC0, 0xC0);
  dest.fill(ground);
  DrawEmbossed(dest, QPoint(2, 2), icon);
  EXPECT_EQ(dest.pixel(2, 2), qRgb(0x7F, 0x7F, 0x7F));
  EXPECT_EQ(dest.pixel(3, 3), qRgb(0x7F, 0x7F, 0x7F));
  EXPECT_EQ(dest.pixel(4, 4), qRgb(0xFF, 0xFF, 0xFF));  // the highlight one pixel right and down
  EXPECT_EQ(dest.pixel(4, 3), qRgb(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(dest.pixel(4, 2), ground);  // white icon pixels leave the ground alone
  EXPECT_EQ(dest.pixel(1, 1), ground);
  EXPECT_EQ(dest.pixel(6, 6), ground);

  // On its own: the ground stays transparent, the dark part turns grey.
  const QImage alone = EmbossedImage(icon, QColor(ground));
  EXPECT_EQ(qAlpha(alone.pixel(2, 0)), 0);
  EXPECT_EQ(alone.pixel(0, 0), qRgb(0x7F, 0x7F, 0x7F));
}

TEST(ProgressBarGeometry, AfterTheCaptionAShareOfTheRest) {
  struct Row {
    const char* what;
    QRect pane;
    int captionCx, blankCx;
    bool caption;
    int size;
    QRect expected;
  };
  const Row rows[] = {
      // "Progress" 50 wide, blanks 4: the bar starts at 66 and covers 40 % of 334 (truncated).
      {"caption and 40 %", QRect(0, 0, 400, 20), 50, 4, true, 40, QRect(66, 2, 134, 16)},
      {"pane not at the origin", QRect(10, 3, 400, 20), 50, 4, true, 40, QRect(76, 5, 134, 16)},
      {"no caption, whole pane", QRect(0, 0, 300, 25), 50, 4, false, 100, QRect(0, 2, 300, 21)},
      {"no caption, half", QRect(0, 0, 301, 10), 0, 4, false, 50, QRect(0, 1, 151, 8)},
      {"size 0 leaves no width", QRect(0, 0, 200, 20), 20, 4, true, 0, QRect(36, 2, 0, 16)},
      {"caption wider than the pane", QRect(0, 0, 40, 20), 50, 4, true, 40, QRect(66, 2, 0, 16)},
      {"short pane keeps its height", QRect(0, 0, 100, 9), 0, 4, false, 100, QRect(0, 0, 100, 9)},
  };
  for (const Row& r : rows) {
    const QRect got = ProgressBarRect(r.pane, r.captionCx, r.blankCx, r.caption, r.size);
    EXPECT_EQ(got.left(), r.expected.left()) << r.what;
    EXPECT_EQ(got.top(), r.expected.top()) << r.what;
    EXPECT_EQ(got.width(), r.expected.width()) << r.what;
    EXPECT_EQ(got.height(), r.expected.height()) << r.what;
  }
}

}  // namespace
