// The settings pages: the integer fields as the toolkit reads them, the size fields coupled by
// the aspect ratio, the format list, the turn preview and the JPEG quality.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "ConvertHelpers.h"
#include "app/MessageBox.h"
#include "app/Settings.h"
#include "convert/ConvertPages.h"
#include "support/TestSupport.h"

using namespace convert_test;

TEST(ConvertPages, IntegerFieldsAsTheToolkitReadsThem) {
  const struct {
    const char* text;
    bool ok;
    int value;
  } rows[] = {
      {"75", true, 75}, {" 75\t", true, 75}, {"+5", true, 5}, {"-3", true, -3}, {"0", true, 0},
      {"", false, 0},   {"abc", false, 0},   {"7a", false, 0}, {"-", false, 0}, {"99999999999", false, 0},
  };
  for (const auto& r : rows) {
    int v = 0;
    EXPECT_EQ(ParseDialogInt(r.text, v), r.ok) << r.text;
    if (r.ok) EXPECT_EQ(v, r.value) << r.text;
  }
}

TEST(ConvertPages, PreviewFitsTheAreaKeepingItsShape) {
  const struct {
    QRect area;
    QSize preview;
    QRect out;
  } rows[] = {
      {QRect(0, 0, 200, 100), QSize(32, 32), QRect(50, 0, 100, 100)},
      {QRect(0, 0, 100, 200), QSize(32, 32), QRect(0, 50, 100, 100)},
      {QRect(10, 10, 200, 150), QSize(200, 50), QRect(10, 60, 200, 50)},
      {QRect(0, 0, 100, 100), QSize(0, 0), QRect()},
  };
  for (const auto& r : rows) EXPECT_EQ(FitPreviewRect(r.area, r.preview), r.out);
}

TEST(ConvertPages, SizeFieldsFollowTheRatioAndStayInRange) {
  CPagePicSize page;
  page.m_bBySize = true;
  page.m_nWidth = 1024;
  page.m_nHeight = 768;
  page.m_dRatio = 4.0 / 3.0;
  page.OnInitDialog();
  EXPECT_TRUE(page.m_wndWidth->isEnabled());
  EXPECT_FALSE(page.m_wndPercent->isEnabled());
  const struct {
    QLineEdit* edit;
    const char* typed;
    const char* width;
    const char* height;
  } rows[] = {
      {page.m_wndWidth, "800", "800", "600"},
      {page.m_wndHeight, "300", "400", "300"},
      {page.m_wndWidth, "0", "1", "0"},      // the height written by the ratio is not clamped
      {page.m_wndWidth, "12345", "9999", "7499"},
      {page.m_wndHeight, "0", "1", "1"},
  };
  for (const auto& r : rows) {
    r.edit->setText(r.typed);
    EXPECT_EQ(page.m_wndWidth->text(), r.width) << r.typed;
    EXPECT_EQ(page.m_wndHeight->text(), r.height) << r.typed;
  }
  page.m_wndKeepRatio->click();  // off: the fields go their own ways
  page.m_wndWidth->setText("50");
  EXPECT_EQ(page.m_wndHeight->text(), "1");
  page.m_wndPercent->setText("0");
  EXPECT_EQ(page.m_wndPercent->text(), "1");
  page.m_wndPercent->setText("12345");
  EXPECT_EQ(page.m_wndPercent->text(), "9999");

  // Save As of a picture shown at 1000 x 100.
  CPagePicSize wide;
  wide.m_bBySize = true;
  wide.m_nWidth = 1000;
  wide.m_nHeight = 100;
  wide.m_dRatio = 10.0;
  wide.OnInitDialog();
  wide.m_wndWidth->setText("9999");
  EXPECT_EQ(wide.m_wndHeight->text(), "999");
  wide.m_wndWidth->setText("99");
  EXPECT_EQ(wide.m_wndHeight->text(), "9");
}

TEST(ConvertPages, SizeOutOfRangeKeepsTheSheetOnThePage) {
  CPropertySheet sheet("t", nullptr);
  auto* size = new CPagePicSize;
  auto* jpg = new CPageJpg;
  size->m_bBySize = true;
  sheet.AddPage(size);
  sheet.AddPage(jpg);
  sheet.show();
  size->m_wndWidth->setText("1");  // the ratio writes height 0
  EXPECT_EQ(size->m_wndHeight->text(), "0");
  sheet.Tabs()->setCurrentIndex(1);
  EXPECT_EQ(sheet.Tabs()->currentIndex(), 0);
  EXPECT_FALSE(jpg->m_bInitialized);
  sheet.accept();
  EXPECT_TRUE(sheet.isVisible());
  size->m_wndHeight->setText("5");
  sheet.accept();
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_EQ(size->m_nWidth, 6);  // 5 x 4/3 written back by the ratio
  EXPECT_EQ(size->m_nHeight, 5);
}

TEST(ConvertPages, JpegQualityIsValidatedAndWrittenOnOk) {
  const int saved = g_nJpegQuality;
  const struct {
    const char* text;
    bool accepted;
    const char* message;
  } rows[] = {
      {"0", false, "Please enter a whole number from 1 to 100."},
      {"101", false, "Please enter a whole number from 1 to 100."},
      {"abc", false, "Please enter a whole number."},
      {"75", true, nullptr},
  };
  for (const auto& r : rows) {
    g_nJpegQuality = 60;
    CPropertySheet sheet("t", nullptr);
    auto* jpg = new CPageJpg;
    sheet.AddPage(jpg);
    sheet.show();
    EXPECT_EQ(jpg->m_wndQuality->text(), "60");
    jpg->m_wndQuality->setText(r.text);
    const size_t before = UnattendedMessages().size();
    sheet.accept();
    EXPECT_EQ(!sheet.isVisible(), r.accepted) << r.text;
    EXPECT_EQ(g_nJpegQuality, r.accepted ? 75 : 60) << r.text;
    if (r.message) {
      ASSERT_EQ(UnattendedMessages().size(), before + 1) << r.text;
      EXPECT_EQ(UnattendedMessages().back(), QString::fromUtf8(r.message));
    }
  }
  // A JPEG page never opened leaves the global alone.
  g_nJpegQuality = 42;
  CPropertySheet sheet("t", nullptr);
  auto* size = new CPagePicSize;
  auto* jpg = new CPageJpg;
  jpg->m_nQuality = 90;
  sheet.AddPage(size);
  sheet.AddPage(jpg);
  sheet.show();
  sheet.accept();
  EXPECT_EQ(g_nJpegQuality, 42);
  g_nJpegQuality = saved;
}

TEST(ConvertPages, FormatListGivesTheTargetExtension) {
  CPageSelectFolder page;
  page.OnInitDialog();
  EXPECT_EQ(page.m_arrExt, (std::vector<std::string>{"bmp", "jpg", "tif", "png", "gif", "webp"}));
  EXPECT_EQ(page.m_wndFormat->count(), 6);
  EXPECT_TRUE(page.m_wndKeep->isChecked());
  EXPECT_FALSE(page.m_wndFormat->isEnabled());
  page.m_wndChange->click();
  EXPECT_EQ(page.m_strTargetExt, "bmp");
  page.m_wndFormat->setCurrentIndex(3);
  EXPECT_EQ(page.m_strTargetExt, "png");
  page.m_wndKeep->click();
  EXPECT_EQ(page.m_strTargetExt, "");
  EXPECT_FALSE(page.m_wndFormat->isEnabled());
}

TEST(ConvertPages, TurnPreviewShowsTheIconAndFollowsTheClicks) {
  CPropertySheet sheet("Convert Files", nullptr);
  auto* rotate = new CPagePicRotate;
  sheet.AddPage(rotate);
  sheet.resize(400, 300);
  sheet.show();
  test::ProcessEvents(20);
  const QImage icon = rotate->Preview().Picture();
  ASSERT_FALSE(icon.isNull());
  rotate->m_wndRight->click();
  rotate->m_wndRight->click();
  EXPECT_EQ(rotate->m_nTurns, 2);
  EXPECT_EQ(rotate->Preview().Picture(), icon.mirrored(true, true));  // upside down
  rotate->m_wndLeft->click();
  rotate->m_wndMirrorH->click();
  rotate->m_wndMirrorV->click();
  EXPECT_EQ(rotate->m_nTurns, 1);
  EXPECT_TRUE(rotate->m_bMirrorH);
  EXPECT_TRUE(rotate->m_bMirrorV);
  // The preview is drawn in the framed area.
  const QImage shot = rotate->m_wndPreview->grab().toImage();
  int coloured = 0;
  for (int y = 0; y < shot.height(); y += 2)
    for (int x = 0; x < shot.width(); x += 2)
      if (QColor(shot.pixel(x, y)).saturation() > 60) ++coloured;
  EXPECT_GT(coloured, 50);

  // A preview given by Save As starts with the stored settings applied.
  CPagePicRotate given;
  given.m_pPreview = std::make_unique<Imaging::CImage>(
      Imaging::CImage::FromQImage(Quarters(40, 20), Imaging::PixelFormat::RGB24));
  given.m_nTurns = -1;  // no turn here
  given.m_bMirrorH = true;
  given.OnInitDialog();
  EXPECT_EQ(Corners(given.m_pPreview->Picture()), "brgg");
}
