// The small dialogs: the file dialog's filter preselection, the folder choice answered and
// cancelled, and the progress dialog's layout.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileDialog>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "ConvertHelpers.h"
#include "app/FileTypes.h"
#include "dialogs/FileProgress.h"
#include "../framewidgets/Screenshots.h"
#include "resources/Strings.h"
#include "dialogs/FolderBrowse.h"
#include "dialogs/ModalRun.h"
#include "dialogs/QuorvinDialog.h"
#include "support/TestSupport.h"

using namespace convert_test;

TEST(QuorvinDialog, PreselectsTheLastEntryHoldingTheDefaultExtension) {
  const struct {
    const char *ext, *filter;
    int index;
  } rows[] = {
      {"jpg", "Bitmap (*.bmp)|*.bmp|JPEG (*.jpg,*.jpeg)|*.jpg;*.jpeg||", 2},
      {"exe", "quorvin|quorvin|quorvin|quorvin||", 0},
      {"quorvin", "quorvin|quorvin|quorvin|quorvin||", 2},
      {"png", "Bitmap (*.bmp)|*.bmp|JPEG (*.jpg,*.jpeg)|*.jpg;*.jpeg||", 0},
      {"", "Bitmap (*.bmp)|*.bmp||", 0},
      {"jpg", "", 0},
  };
  for (const auto& r : rows) EXPECT_EQ(PreselectFilterIndex(r.ext, r.filter), r.index) << r.ext << " " << r.filter;
  EXPECT_EQ(ToNameFilters(BuildDialogFilter(FT_IMAGE, FTF_WRITABLE)),
            (QStringList{"Bitmap File (*.bmp)", "JPEG File (*.jpg *.jpeg)", "TIFF File (*.tif *.tiff)",
                         "PNG File (*.png)", "GIF File (*.gif)", "WebP File (*.webp)"}));

  CQuorvinDialog dialog(false, "jpg", "/tmp/a", OFN_EXPLORER | OFN_OVERWRITEPROMPT,
                        BuildDialogFilter(FT_IMAGE, FTF_WRITABLE), nullptr);
  EXPECT_EQ(dialog.m_nFilterIndex, 2);
  EXPECT_EQ(dialog.selectedNameFilter(), "JPEG File (*.jpg *.jpeg)");
  EXPECT_EQ(dialog.defaultSuffix(), "jpg");
  EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
}

TEST(FolderBrowse, ReturnsTheChosenFolderOrNothing) {
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  test::TempDir dir;
  const std::string chosen = dir.MakeDir("chosen dir");
  // An initial folder that does not exist still opens the browser.
  WhenModal<QFileDialog>([&](QFileDialog* d) {
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8("変換元："));
    d->setDirectory(QString::fromStdString(chosen));
    static_cast<QDialog*>(d)->accept();
  });
  EXPECT_EQ(PickFolder(dir.File("missing"), "変換元："), chosen);

  WhenModal<QFileDialog>([&](QFileDialog* d) {
    EXPECT_EQ(d->directory().absolutePath().toStdString(), chosen);  // starts at the initial folder
    d->reject();
  });
  EXPECT_EQ(PickFolder(chosen, ""), "");

  // A choice outside the root is no choice.
  FolderBrowseRequest request;
  request.strRoot = dir.MakeDir("root");
  WhenModal<QFileDialog>([&](QFileDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Open Folder");
    d->setDirectory(QString::fromStdString(chosen));
    static_cast<QDialog*>(d)->accept();
  });
  EXPECT_FALSE(BrowseForFolder(request));
  request.strRoot = dir.File("no such root");
  EXPECT_FALSE(BrowseForFolder(request));
}

TEST(FileProgress, LaidOutInDialogUnits) {
  CFileProgress dlg(nullptr);
  const QFontMetrics fm(dlg.font());
  EXPECT_EQ(dlg.width(), 218 * fm.averageCharWidth() / 4);
  EXPECT_EQ(dlg.height(), 55 * fm.height() / 8);
  EXPECT_LT(dlg.Progress()->geometry().right(), dlg.CancelButton()->geometry().left());
  EXPECT_EQ(dlg.FromLabel()->text(), "From");
  dlg.CancelButton()->click();  // no owner: nothing to tell, nothing breaks
}

TEST(FileProgress, CaptionsAreNeverCutNorRunIntoTheFileNames) {
  const QFont normal = QApplication::font();
  const bool japanese = ResourceLanguageIsJapanese();
  for (bool ja : {false, true})
    for (int points : {9, 24, 40}) {
      SetResourceLanguage(ja);
      QFont big = normal;
      big.setPointSize(points);
      QApplication::setFont(big);
      CFileProgress dlg(nullptr);
      dlg.SetFrom("/home/someone/Pictures/a rather long folder name/holiday 0001.jpg");
      dlg.SetTo("/home/someone/Converted/holiday 0001.png");
      for (const auto& [caption, name] : {std::pair{dlg.FromCaption(), dlg.FromLabel()}, std::pair{dlg.ToCaption(), dlg.ToLabel()}}) {
        EXPECT_GE(caption->width(), caption->sizeHint().width()) << points << " pt, ja " << ja;
        EXPECT_GE(caption->height(), caption->sizeHint().height()) << points << " pt, ja " << ja;
        EXPECT_LT(caption->geometry().right(), name->geometry().left()) << points << " pt, ja " << ja;
        EXPECT_LE(name->geometry().right(), dlg.width()) << points << " pt, ja " << ja;
      }
      dlg.show();
      test::ProcessEvents();
      KeepScreenshot(dlg.grab().toImage(), QString("file-progress-%1-%2pt").arg(ja ? "ja" : "en").arg(points));
    }
  QApplication::setFont(normal);
  SetResourceLanguage(japanese);
}

TEST(ModalRun, AnUnansweredDialogCountsAsCancelledInUnattendedRuns) {
  QDialog dialog;
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(ExecModal(dialog, 100), QDialog::Rejected);
  EXPECT_GE(t.elapsed(), 90);
  // Input keeps it open.
  QTimer typing;
  QObject::connect(&typing, &QTimer::timeout, &dialog, [&] { QTest::keyClick(&dialog, Qt::Key_A); });
  typing.start(30);
  WhenModal<QDialog>([](QDialog* d) { QTimer::singleShot(300, d, &QDialog::accept); });
  EXPECT_EQ(ExecModal(dialog, 100), QDialog::Accepted);
}

TEST(QuorvinDialog, SavesUnderTheNameAsTypedAndKeepsTheProposedBytes) {
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  test::TempDir dir;
  const std::string quoted = dir.Write("-n \"x\".jpg", "old");
  dir.Write("x.jpg", "someone else's");
  struct Case {
    std::string proposed;
    const char* typed;  // nullptr: leave the proposed name
    std::string expected;
  } cases[] = {
      {quoted, nullptr, quoted},                      // quotes are part of the name, not a list
      {dir.File("a.jpg"), "my \"best\" shot", dir.File("my \"best\" shot.jpg")},
      {dir.File("b\xff\xfe.jpg"), nullptr, dir.File("b\xff\xfe.jpg")},  // bytes of the proposed name
  };
  for (const Case& c : cases) {
    CQuorvinDialog dialog(false, "jpg", c.proposed, OFN_EXPLORER, BuildDialogFilter(FT_IMAGE, FTF_WRITABLE), nullptr);
    dialog.show();
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    if (c.typed) edit->setText(QString::fromUtf8(c.typed));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.expected;
    EXPECT_EQ(dialog.GetPathName(), c.expected);
  }
  EXPECT_EQ(test::ReadFile(dir.File("x.jpg")), "someone else's");
}
