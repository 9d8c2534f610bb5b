// Save As from the picture view: the settings sheet and the save dialog answered as a user
// would, the file written in the format its name asks for, then shown in place of the old one.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <sys/stat.h>

#include "ConvertHelpers.h"
#include "app/MessageBox.h"
#include "convert/ConvertPages.h"
#include "convert/SavePictureAs.h"
#include "frame/MainFrame.h"
#include "frame/QuorvinCombo.h"
#include "image/IconFile.h"
#include "image/PictureView.h"
#include "resources/CommandIds.h"
#include "support/TestSupport.h"
#include "text/QuorvinDoc.h"

using namespace convert_test;

namespace {

class SaveAsTest : public ::testing::Test {
protected:
  void SetUp() override { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

  CPictureView* Show(const std::string& path, const char* zoom) {
    CQuorvinCombo* combo = m_fx.Frame()->ZoomCombo();
    combo->setCurrentIndex(combo->findText(zoom));
    combo->setEditText(zoom);
    m_fx.Doc()->OnOpenDocument(path);
    test::ProcessEvents();
    auto* view = dynamic_cast<CPictureView*>(m_fx.Frame()->GetRightView());
    if (view) view->RecalcImageLayout();
    return view;
  }

  // Confirms the sheet unchanged and types the name into the save dialog.
  // With replace, the dialog's question whether to replace an existing file is answered yes.
  void Answer(const std::string& name, bool dropSuffix = false, bool replace = false) {
    WhenModal<CPropertySheet>([this, name, dropSuffix, replace](CPropertySheet* sheet) {
      EXPECT_EQ(sheet->windowTitle(), "Picture Setting");
      EXPECT_EQ(sheet->Tabs()->count(), 3);
      WhenModal<QFileDialog>([this, name, dropSuffix, replace](QFileDialog* d) {
        m_strFilter = d->selectedNameFilter();
        m_strSuffix = d->defaultSuffix();
        if (dropSuffix) d->setDefaultSuffix({});
        // Typed once the folder is listed (the listing may fill the name field), as a user would.
        test::ProcessEvents(200);
        if (auto* edit = d->findChild<QLineEdit*>("fileNameEdit")) edit->setText(QString::fromStdString(name));
        else d->selectFile(QString::fromStdString(name));
        // A question of the dialog's own (the name exists) fails the test instead of holding it.
        WhenModal<QMessageBox>(
            [replace](QMessageBox* box) {
              if (QAbstractButton* yes = box->button(QMessageBox::Yes); replace && yes) yes->click();
              else box->reject();
            },
            30);
        static_cast<QDialog*>(d)->accept();
      });
      sheet->OkButton()->click();
    });
  }

  test::TempDir m_dir;
  test::FrameFixture m_fx;
  QString m_strFilter, m_strSuffix;
};

}  // namespace

TEST(SaveAsName, ProposedNameAndDefaultExtension) {
  const struct {
    const char *path, *name, *ext;
  } rows[] = {
      {"/p/a.JPG", "/p/a", "jpg"},
      {"/p/photo.tar.png", "/p/photo.tar", "png"},
      {"/p/noext", "/p/noext", ""},
      {"/p.d/file", "/p.d/file", ""},
  };
  for (const auto& r : rows) {
    std::string name, ext;
    SplitSaveName(r.path, name, ext);
    EXPECT_EQ(name, r.name) << r.path;
    EXPECT_EQ(ext, r.ext) << r.path;
  }
}

TEST_F(SaveAsTest, WritesTheSizeShownInTheFormatOfTheName) {
  const std::string src = m_dir.File("a.JPG");
  ASSERT_TRUE(WritePicture(src, 400, 300, "jpeg"));
  const struct {
    const char* zoom;
    const char* name;
    const char* format;
    QSize size;
  } rows[] = {
      {"50%", "b.png", "png", QSize(200, 150)},
      {"100%", "c.tif", "tiff", QSize(400, 300)},
  };
  for (const auto& r : rows) {
    CPictureView* view = Show(src, r.zoom);
    ASSERT_NE(view, nullptr);
    Answer(m_dir.File(r.name));
    ASSERT_TRUE(m_fx.Frame()->ExecuteCommand(ID_FILE_SAVE_AS));
    test::ProcessEvents();
    EXPECT_EQ(m_strFilter, "JPEG File (*.jpg *.jpeg)");
    EXPECT_EQ(m_strSuffix, "jpg");
    QImageReader reader(QString::fromStdString(m_dir.File(r.name)));
    EXPECT_EQ(reader.format(), r.format) << r.name;
    EXPECT_EQ(reader.size(), r.size) << r.name;
    // The written file is on show now, at 100%.
    auto* shown = dynamic_cast<CPictureView*>(m_fx.Frame()->GetRightView());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->m_strPath, m_dir.File(r.name));
    EXPECT_EQ(m_fx.Frame()->GetZoomText(), "100%");
  }
}

TEST_F(SaveAsTest, ANameWithoutExtensionOrAFailedSaveIsReportedAndKeepsThePicture) {
  const std::string src = m_dir.File("a.png");
  ASSERT_TRUE(WritePicture(src, 60, 40));
  const std::string locked = m_dir.MakeDir("locked");
  struct {
    std::string name;
    bool dropSuffix;
    const char* message;
  } rows[] = {
      {m_dir.File("plain"), true, "Please input the extend of file"},
      {m_dir.File("x.ico"), false, "no encoder"},
      {locked + "/y.png", false, "could not be written"},
  };
  ::chmod(locked.c_str(), 0555);
  ::chmod(m_dir.Path().c_str(), 0755);  // readable by the ordinary user below
  test::AsOrdinaryUser user;
  if (!user.Active()) GTEST_SKIP();
  for (const auto& r : rows) {
    CPictureView* view = Show(src, "100%");
    ASSERT_NE(view, nullptr);
    const size_t before = UnattendedMessages().size();
    Answer(r.name, r.dropSuffix);
    m_fx.Frame()->ExecuteCommand(ID_FILE_SAVE_AS);
    test::ProcessEvents();
    ASSERT_EQ(UnattendedMessages().size(), before + 1) << r.name;
    EXPECT_TRUE(UnattendedMessages().back().contains(r.message)) << UnattendedMessages().back().toStdString();
    struct stat st {};
    EXPECT_NE(::stat(r.name.c_str(), &st), 0) << r.name;
    EXPECT_EQ(view->m_strPath, src);
    EXPECT_EQ(view->m_pImage->Width(), 60);
  }
}

TEST_F(SaveAsTest, AReadOnlyFileIsNeverReplacedAndAWritableOneKeepsItsMode) {
  const std::string src = m_dir.File("a.png");
  ASSERT_TRUE(WritePicture(src, 60, 40));
  const std::string readOnly = m_dir.Write("kept.png", "old bytes");
  const std::string shared = m_dir.Write("shared.png", "old bytes");
  ::chmod(readOnly.c_str(), 0444);
  ::chmod(shared.c_str(), 0640);
  for (const std::string& target : {readOnly, shared}) {
    ASSERT_NE(Show(src, "100%"), nullptr);
    const size_t before = UnattendedMessages().size();
    Answer(target, false, true);
    m_fx.Frame()->ExecuteCommand(ID_FILE_SAVE_AS);
    test::ProcessEvents();
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    if (target == readOnly) {
      ASSERT_EQ(UnattendedMessages().size(), before + 1);
      EXPECT_TRUE(UnattendedMessages().back().contains("read-only")) << UnattendedMessages().back().toStdString();
      EXPECT_EQ(test::ReadFile(target), "old bytes");
      EXPECT_EQ(st.st_mode & 07777, 0444u);
    } else {
      EXPECT_EQ(UnattendedMessages().size(), before);
      EXPECT_EQ(QImageReader(QString::fromStdString(target)).size(), QSize(60, 40));
      EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
  }
  EXPECT_EQ(QDir(QString::fromStdString(m_dir.Path())).entryList(QDir::Hidden | QDir::Files).filter(".quorvin-"),
            QStringList());
}

TEST_F(SaveAsTest, CancellingTheSheetWritesNothing) {
  const std::string src = m_dir.File("a.png");
  ASSERT_TRUE(WritePicture(src, 60, 40));
  CPictureView* view = Show(src, "100%");
  ASSERT_NE(view, nullptr);
  WhenModal<CPropertySheet>([](CPropertySheet* sheet) { sheet->CancelButton()->click(); });
  m_fx.Frame()->ExecuteCommand(ID_FILE_SAVE_AS);
  test::ProcessEvents();
  EXPECT_EQ(view->m_strPath, src);
  EXPECT_EQ(QDir(QString::fromStdString(m_dir.Path())).entryList(QDir::Files).size(), 1);
}

TEST_F(SaveAsTest, SixteenBitsStayWhereTheFormatHoldsThemAndALossIsSaidFirst) {
  const std::string src = m_dir.File("deep.png");
  QImage deep(40, 30, QImage::Format_RGBX64);
  deep.fill(QColor::fromRgba64(1000, 30000, 65000));
  ASSERT_TRUE(deep.save(QString::fromStdString(src)));
  const struct {
    std::string name;
    const char* info;
    const char* loss;  // what the message before writing says, or nothing
  } rows[] = {
      {m_dir.File("again.png"), "40x30x48b", nullptr},
      {m_dir.File("deep.tif"), "40x30x48b", nullptr},
      {m_dir.File("flat.jpg"), "40x30x24b", "16 bits per channel become 8"},
  };
  for (const auto& r : rows) {
    CPictureView* view = Show(src, "100%");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetImageInfoText(*view->m_pImage), "40x30x48b");
    const size_t before = UnattendedMessages().size();
    Answer(r.name);
    m_fx.Frame()->ExecuteCommand(ID_FILE_SAVE_AS);
    test::ProcessEvents();
    if (r.loss) {
      ASSERT_EQ(UnattendedMessages().size(), before + 1) << r.name;
      EXPECT_TRUE(UnattendedMessages().back().contains(r.loss)) << UnattendedMessages().back().toStdString();
    } else {
      EXPECT_EQ(UnattendedMessages().size(), before) << r.name;
    }
    auto* shown = dynamic_cast<CPictureView*>(m_fx.Frame()->GetRightView());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->m_strPath, r.name);
    EXPECT_EQ(GetImageInfoText(*shown->m_pImage), r.info) << r.name;
  }
}
