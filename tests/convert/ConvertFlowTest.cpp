// The batch conversion from the command on: the sheet answered as a user would, the worker's
// messages through the frame, the progress dialog and its Cancel, the tree at the end.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <sys/stat.h>

#include "ConvertHelpers.h"
#include "app/MessageBox.h"
#include "app/QuorvinApp.h"
#include "convert/BatchConversion.h"
#include "convert/ConvertPages.h"
#include "dialogs/FileProgress.h"
#include "frame/MainFrame.h"
#include "support/TestSupport.h"
#include "tree/LeftView.h"

using namespace convert_test;

namespace {

CPageSelectFolder* FolderPage(CPropertySheet* sheet) {
  return qobject_cast<CPageSelectFolder*>(sheet->Tabs()->widget(0));
}

}  // namespace

TEST(ConvertFlow, TheCommandConvertsAndSelectsTheDestination) {
  test::TempDir dir;
  dir.MakeDir("src/sub");
  ASSERT_TRUE(WritePicture(dir.File("src/a.jpg"), 40, 30));
  ASSERT_TRUE(WritePicture(dir.File("src/sub/b.png"), 40, 30));
  test::FrameFixture fx;
  AfxGetQuorvinApp()->m_strLastPath = dir.File("src");
  bool sheetSeen = false;
  WhenModal<CPropertySheet>([&](CPropertySheet* sheet) {
    sheetSeen = true;
    EXPECT_EQ(sheet->windowTitle(), "Convert Files");
    EXPECT_EQ(sheet->Tabs()->count(), 4);
    CPageSelectFolder* page = FolderPage(sheet);
    // Both folders start at the folder last looked at.
    EXPECT_EQ(page->m_wndSource->text().toStdString(), dir.File("src"));
    EXPECT_EQ(page->m_wndDest->text().toStdString(), dir.File("src"));
    page->m_wndDest->setText(QString::fromStdString(dir.File("out")));
    page->m_wndChange->click();
    page->m_wndFormat->setCurrentIndex(3);  // PNG
    sheet->OkButton()->click();
  });
  StartFormatConvert(fx.Frame());
  ASSERT_TRUE(sheetSeen);
  EXPECT_TRUE(IsConversionRunning());
  StartFormatConvert(fx.Frame());  // refused while the run goes on: no second sheet
  WaitForConversion();
  EXPECT_EQ(QImageReader(QString::fromStdString(dir.File("out/a.png"))).format(), "png");
  EXPECT_EQ(QImageReader(QString::fromStdString(dir.File("out/sub/b.png"))).format(), "png");
  EXPECT_EQ(fx.Frame()->m_pProgressDlg, nullptr);
  EXPECT_EQ(fx.Frame()->GetLeftView()->GetSelectedPath(), dir.File("out"));
}

TEST(ConvertFlow, CancellingTheSheetStartsNothing) {
  test::FrameFixture fx;
  WhenModal<CPropertySheet>([](CPropertySheet* sheet) { sheet->CancelButton()->click(); });
  StartFormatConvert(fx.Frame());
  EXPECT_FALSE(IsConversionRunning());
  EXPECT_EQ(fx.Frame()->m_pProgressDlg, nullptr);
}

TEST(ConvertFlow, TheFrameShowsProgressAndCarriesCancelBack) {
  test::FrameFixture fx;
  CMainFrame* f = fx.Frame();
  f->OnConvertMessage(WM_CONVERT_START, 10, {});
  CFileProgress* dlg = f->m_pProgressDlg;
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->Progress()->minimum(), 1);
  EXPECT_EQ(dlg->Progress()->maximum(), 10);
  EXPECT_TRUE(dlg->FromLabel()->text().isEmpty());
  f->OnConvertMessage(WM_CONVERT_POS, 4, {});
  f->OnConvertMessage(WM_CONVERT_FROM, 0, "sub/a b.jpg");
  f->OnConvertMessage(WM_CONVERT_TO, 0, "sub/a b.jpg");
  f->OnConvertMessage(WM_CONVERT_REDRAW, 0, {});
  EXPECT_EQ(dlg->Progress()->value(), 4);
  EXPECT_EQ(dlg->FromLabel()->text(), "sub/a b.jpg");
  EXPECT_EQ(dlg->ToLabel()->text(), "sub/a b.jpg");
  EXPECT_EQ(dlg->CancelButton()->text(), "Cancel");

  // Each press asks again; the dialog stays until the end message.
  g_bConvertCancel = 0;
  for (int press = 0; press < 2; ++press) {
    dlg->CancelButton()->click();
    EXPECT_EQ(g_bConvertCancel, 0) << "posted, not sent";
    test::ProcessEvents();
    EXPECT_EQ(g_bConvertCancel, 1);
    EXPECT_TRUE(dlg->isVisible());
    g_bConvertCancel = 0;
  }
  test::TempDir dir;
  f->OnConvertMessage(WM_CONVERT_END, 0, dir.Path());
  EXPECT_EQ(f->m_pProgressDlg, nullptr);
  EXPECT_EQ(f->GetLeftView()->GetSelectedPath(), dir.Path());
}

TEST(ConvertFlow, ProblemsAreSummedUpAfterTheRun) {
  test::TempDir dir;
  dir.Write("src/bad.png", "not a picture");
  test::FrameFixture fx;
  AfxGetQuorvinApp()->m_strLastPath = dir.File("src");
  WhenModal<CPropertySheet>([&](CPropertySheet* sheet) {
    FolderPage(sheet)->m_wndDest->setText(QString::fromStdString(dir.File("out")));
    sheet->OkButton()->click();
  });
  const size_t before = UnattendedMessages().size();
  StartFormatConvert(fx.Frame());
  WaitForConversion();
  ASSERT_EQ(UnattendedMessages().size(), before + 1);
  EXPECT_TRUE(UnattendedMessages().back().contains("bad.png"));
}

TEST(ConvertFlow, ClosingTheWindowMidRunEndsTheWorker) {
  test::TempDir dir;
  dir.MakeDir("src");
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(WritePicture(dir.File("src/p" + std::to_string(i) + ".png"), 300, 300));
  {
    test::FrameFixture fx;
    AfxGetQuorvinApp()->m_strLastPath = dir.File("src");
    WhenModal<CPropertySheet>([&](CPropertySheet* sheet) {
      FolderPage(sheet)->m_wndDest->setText(QString::fromStdString(dir.File("out")));
      sheet->OkButton()->click();
    });
    StartFormatConvert(fx.Frame());
    EXPECT_TRUE(IsConversionRunning());
  }  // the frame goes away with its run
  EXPECT_FALSE(IsConversionRunning());
  g_bConvertCancel = 0;
}

namespace {

// Types into a field as a user does: select what is there, then the keys.
void TypeInto(QLineEdit* edit, const std::string& text) {
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(edit, QString::fromStdString(text));
}

// Runs the command with the sheet answered by act, and waits for the run's end.
void RunConvertCommand(CMainFrame* frame, std::function<void(CPropertySheet*)> act) {
  WhenModal<CPropertySheet>(std::move(act));
  StartFormatConvert(frame);
  WaitForConversion();
}

}  // namespace

TEST(ConvertFlow, TakenNamesAreKeptUnlessTheBoxIsTicked) {
  test::TempDir dir;
  dir.MakeDir("src");
  ASSERT_TRUE(WritePicture(dir.File("src/a.png"), 40, 30));
  const std::string mine = dir.Write("out/a.png", "the user's own file");
  test::FrameFixture fx;
  CQuorvinApp* app = AfxGetQuorvinApp();
  app->m_strLastPath = dir.File("src");
  app->m_bConvertReplace = 0;
  auto answer = [&](bool tick) {
    return [&, tick](CPropertySheet* sheet) {
      CPageSelectFolder* page = FolderPage(sheet);
      EXPECT_EQ(page->m_wndReplace->text(), "Replace existing files");
      EXPECT_FALSE(page->m_wndReplace->isChecked());  // off until ticked
      // The tree shows the last destination now: the source is typed again.
      TypeInto(page->m_wndSource, dir.File("src"));
      TypeInto(page->m_wndDest, dir.File("out"));
      if (tick) QTest::mouseClick(page->m_wndReplace, Qt::LeftButton, {}, QPoint(4, page->m_wndReplace->height() / 2));
      QTest::keyClick(page->m_wndDest, Qt::Key_Return);
    };
  };
  size_t before = UnattendedMessages().size();
  RunConvertCommand(fx.Frame(), answer(false));
  EXPECT_EQ(test::ReadFile(mine), "the user's own file");
  ASSERT_EQ(UnattendedMessages().size(), before + 1);
  EXPECT_TRUE(UnattendedMessages().back().contains("Converted 0, skipped 1, failed 0"));
  EXPECT_TRUE(UnattendedMessages().back().contains("a.png: a file of that name already exists"));

  RunConvertCommand(fx.Frame(), answer(true));
  EXPECT_EQ(QImageReader(QString::fromStdString(mine)).format(), "png");
  EXPECT_TRUE(UnattendedMessages().back().contains("Converted 1, skipped 0, failed 0"));
  // The box is remembered: the next sheet starts ticked.
  EXPECT_EQ(app->m_bConvertReplace, 1);
  bool ticked = false;
  WhenModal<CPropertySheet>([&](CPropertySheet* sheet) {
    ticked = FolderPage(sheet)->m_wndReplace->isChecked();
    QTest::keyClick(sheet, Qt::Key_Escape);
  });
  StartFormatConvert(fx.Frame());
  EXPECT_TRUE(ticked);
  app->m_bConvertReplace = 0;
}

TEST(ConvertFlow, ARelativeOrEmptyDestinationIsRefusedOnOk) {
  test::TempDir dir;
  dir.MakeDir("src");
  ASSERT_TRUE(WritePicture(dir.File("src/a.png"), 40, 30));
  test::FrameFixture fx;
  AfxGetQuorvinApp()->m_strLastPath = dir.File("src");
  std::vector<bool> stillOpen;
  const size_t before = UnattendedMessages().size();
  RunConvertCommand(fx.Frame(), [&](CPropertySheet* sheet) {
    CPageSelectFolder* page = FolderPage(sheet);
    for (const char* bad : {"relout", ""}) {
      TypeInto(page->m_wndDest, bad);
      if (!*bad) QTest::keyClick(page->m_wndDest, Qt::Key_Backspace);
      QTest::keyClick(page->m_wndDest, Qt::Key_Return);
      stillOpen.push_back(sheet->isVisible() && sheet->result() != QDialog::Accepted);
    }
    TypeInto(page->m_wndDest, dir.File("out"));
    QTest::keyClick(page->m_wndDest, Qt::Key_Return);
  });
  EXPECT_EQ(stillOpen, (std::vector<bool>{true, true}));
  ASSERT_EQ(UnattendedMessages().size(), before + 3);
  for (size_t i : {before, before + 1})
    EXPECT_EQ(UnattendedMessages()[i], "Please enter the destination folder as a full path (starting with /).");
  EXPECT_EQ(QImageReader(QString::fromStdString(dir.File("out/a.png"))).format(), "png");
  struct stat st {};
  EXPECT_NE(::stat("relout", &st), 0) << "nothing lands below the working folder";
}

TEST(ConvertFlow, ARunThatFindsNoFilesSaysSo) {
  test::TempDir dir;
  const std::string empty = dir.MakeDir("empty");
  test::FrameFixture fx;
  AfxGetQuorvinApp()->m_strLastPath = empty;
  RunConvertCommand(fx.Frame(), [&](CPropertySheet* sheet) {
    TypeInto(FolderPage(sheet)->m_wndDest, dir.File("out"));
    QTest::keyClick(FolderPage(sheet)->m_wndDest, Qt::Key_Return);
  });
  ASSERT_FALSE(UnattendedMessages().empty());
  EXPECT_EQ(UnattendedMessages().back().toStdString(), "No image files were found in " + empty);
}
