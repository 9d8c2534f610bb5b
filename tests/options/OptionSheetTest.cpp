// The options sheet and its file-type page, driven offscreen as a user would.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "XdgHome.h"
#include "app/FileTypes.h"
#include "app/PathServices.h"
#include "app/QuorvinApp.h"
#include "app/Settings.h"
#include "options/ColumnSortList.h"
#include "options/OptionSheet.h"
#include "options/PageFiletype.h"
#include "options/ShellAssociation.h"
#include "../framewidgets/Screenshots.h"

namespace {

// Rows of the file-type table the program shows itself.
int ViewableTypes() {
  int n = 0;
  for (const FileTypeEntry& e : g_fileTypes) n += (e.dwFlags & FTF_VIEWABLE) ? 1 : 0;
  return n;
}

TEST(ColumnSortList, ComparesNumbersDatesAndWords) {
  const struct {
    const char *a, *b;
    bool ascending;
    int expected;
  } cases[] = {
      {"9", "10", true, -1},          {"10", "9", true, 1},          {"10", "9", false, -1},
      {"007", "7", true, 0},          {"", "3", true, -1},           {"12", "3abc", true, 1},
      {"99999999999999999999", "100000000000000000000", true, -1},
      {"31/12/2005", "01/01/2006", true, -1}, {"01/02/2006", "02/01/2006", true, 1},
      {"01/02/2006", "02/01/2006", false, -1}, {"05/05/2005", "05/05/2005", true, 0},
      {"apple", "banana", true, -1},  {"apple", "banana", false, 1}, {"same", "same", true, 0},
      {"1/2/2006", "3/4/2005", true, -1},  // not the date form: compared as words
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompareColumnTexts(c.a, c.b, c.ascending), c.expected) << c.a << " vs " << c.b << (c.ascending ? " up" : " down");
}

TEST(ColumnSortList, HeadingsAreNameWidthPairs) {
  const struct {
    const char* text;
    std::vector<std::pair<std::string, int>> columns;
  } cases[] = {
      {"Format,100;Description,150", {{"Format", 100}, {"Description", 150}}},
      {"One,20", {{"One", 20}}},
      {"", {}},
      {"A,10;B", {{"A", 10}}},
      {"A,x;B,5;", {{"A", 0}, {"B", 5}}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, int>> got;
    for (const ColumnHeading& h : ParseHeadings(c.text)) got.emplace_back(h.name, h.width);
    EXPECT_EQ(got, c.columns) << c.text;
  }
}

class FiletypePage : public XdgHome {
protected:
  void SetUp() override {
    XdgHome::SetUp();
    m_settings.m_strAppPathName = m_program;
  }
  // The sheet as the Option command builds it, on the test's own settings.
  std::unique_ptr<COptionSheet> Open(const std::string& regFileTypes) {
    m_settings.m_strRegFileTypes = regFileTypes;
    auto sheet = std::make_unique<COptionSheet>(m_settings, false);
    sheet->show();
    test::ProcessEvents();
    return sheet;
  }
  static std::vector<std::string> Ticked(const CPageFiletype& page) {
    std::vector<std::string> out;
    for (int i = 0; i < page.m_list->GetItemCount(); ++i)
      if (page.m_list->GetCheck(i)) out.push_back(page.m_list->GetItemText(i, 0));
    return out;
  }
  static int Find(const CPageFiletype& page, const std::string& ext) {
    for (int i = 0; i < page.m_list->GetItemCount(); ++i)
      if (page.m_list->GetItemText(i, 0) == ext) return i;
    return -1;
  }
  static void Press(COptionSheet& sheet, QDialogButtonBox::StandardButton which) { sheet.Buttons()->button(which)->click(); }

  QuorvinSettings m_settings;
};

TEST_F(FiletypePage, TicksExactlyTheRecordedTypesAndOkRecordsTheTicked) {
  RegisterOpenWith("txt", m_program);
  auto sheet = Open("png;mp3;zzz");
  CPageFiletype& page = *sheet->FiletypePage();
  EXPECT_EQ(page.m_nRows, ViewableTypes());
  EXPECT_EQ(page.m_list->GetItemCount(), ViewableTypes());
  EXPECT_EQ(page.m_list->GetItemText(0, 0), "txt");
  EXPECT_EQ(page.m_list->GetItemText(0, 1), "Text File");
  EXPECT_EQ(Ticked(page), (std::vector<std::string>{"png", "mp3"}));
  EXPECT_EQ(page.m_editPath->text().toStdString(), m_program);
  EXPECT_EQ(int(page.m_images.size()), ViewableTypes());
  EXPECT_FALSE(page.m_list->topLevelItem(16)->icon(0).isNull());

  Press(*sheet, QDialogButtonBox::Ok);
  EXPECT_EQ(sheet->result(), QDialog::Accepted);
  EXPECT_EQ(m_settings.m_strRegFileTypes, "png;mp3");  // "zzz" names no listed type
  EXPECT_TRUE(IsRegisteredOpenWith("png"));
  EXPECT_TRUE(IsRegisteredOpenWith("mp3"));
  EXPECT_FALSE(IsRegisteredOpenWith("txt"));
  EXPECT_EQ(Associations::OpenWithCommand(), "\"" + m_program + "\" %f");
}

TEST_F(FiletypePage, ClearThenOkRemovesEveryEntry) {
  QuorvinSettings first;
  RegisterAllOnFirstRun(first, m_program);
  auto sheet = Open(first.m_strRegFileTypes);
  EXPECT_EQ(int(Ticked(*sheet->FiletypePage()).size()), ViewableTypes());
  sheet->FiletypePage()->m_btnClear->click();
  EXPECT_TRUE(Ticked(*sheet->FiletypePage()).empty());
  Press(*sheet, QDialogButtonBox::Ok);
  EXPECT_EQ(m_settings.m_strRegFileTypes, "");
  EXPECT_EQ(List().find("quorvin-open"), std::string::npos);
  for (const char* ext : {"txt", "jpg", "png", "mp3", "avi"}) EXPECT_FALSE(IsRegisteredOpenWith(ext)) << ext;
}

// A click with the mouse in the middle of a column's visible part of the header.
void ClickHeader(QHeaderView* header, int column) {
  const int left = header->sectionViewportPosition(column);
  const int right = std::min(left + header->sectionSize(column), header->viewport()->width());
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint((left + right) / 2, header->height() / 2));
  test::ProcessEvents();
}

TEST_F(FiletypePage, OkAfterSortingStoresTheSortedOrder) {
  auto sheet = Open("txt;bmp;avi;wav");
  CPageFiletype& page = *sheet->FiletypePage();
  ClickHeader(page.m_list->header(), 0);
  EXPECT_EQ(page.m_list->GetItemText(0, 0), "aac");
  Press(*sheet, QDialogButtonBox::Ok);
  EXPECT_EQ(m_settings.m_strRegFileTypes, "avi;bmp;txt;wav");
}

TEST_F(FiletypePage, SecondClickOnAHeaderSortsDescendingAndTurnsTheArrow) {
  auto sheet = Open("");
  CPageFiletype& page = *sheet->FiletypePage();
  CSortArrowHeader* header = page.m_list->m_header;
  auto click = [&](int column) { ClickHeader(header, column); };

  click(1);
  EXPECT_TRUE(header->IsOwnerDrawn(1));
  EXPECT_TRUE(header->SortAscending());
  EXPECT_EQ(page.m_list->GetItemText(0, 1), "AAC File");
  click(1);
  EXPECT_EQ(header->SortColumn(), 1);
  EXPECT_FALSE(header->SortAscending());
  EXPECT_EQ(page.m_list->GetItemText(0, 1), "WebP File");
  EXPECT_EQ(page.m_list->GetItemText(page.m_list->GetItemCount() - 1, 1), "AAC File");

  // The arrow, in the first column (the second runs past the list's edge): up, then down.
  const int width = header->sectionSize(0), height = header->height();
  const int q = height / 4, r = header->sectionViewportPosition(0) + width;
  const QRgb light = header->palette().light().color().rgb(), shadow = header->palette().dark().color().rgb();
  const QRgb face = header->palette().button().color().rgb();
  auto pixel = [&](int x, int y) { return header->grab().toImage().pixel(x, y); };
  click(0);
  EXPECT_TRUE(header->SortAscending());  // another column starts ascending
  EXPECT_TRUE(header->IsOwnerDrawn(1));  // and the first keeps its drawing
  EXPECT_EQ(pixel(r - q - 1, height - q - 1), light);  // the base, below
  EXPECT_EQ(pixel(r - q - 1, q), face);
  KeepScreenshot(header->grab().toImage(), "options-header-ascending");
  click(0);
  EXPECT_EQ(pixel(r - q - 1, q), shadow);  // the base, now on top
  EXPECT_EQ(pixel(r - q - 1, height - q - 1), face);
  KeepScreenshot(header->grab().toImage(), "options-header-descending");
}

TEST_F(FiletypePage, CancelAfterChangingThePathChangesNothing) {
  RegisterOpenWith("txt", m_program);
  const std::string list = List();
  auto sheet = Open("txt");
  CPageFiletype& page = *sheet->FiletypePage();
  page.m_editPath->setText("/somewhere/else/quorvin");
  page.m_btnSelectAll->click();
  Press(*sheet, QDialogButtonBox::Cancel);
  EXPECT_EQ(sheet->result(), QDialog::Rejected);
  EXPECT_EQ(m_settings.m_strAppPathName, m_program);
  EXPECT_EQ(m_settings.m_strRegFileTypes, "txt");
  EXPECT_EQ(List(), list);
}

TEST_F(FiletypePage, TheLaterOfTwoExtensionsOfOneTypeDecides) {
  for (bool jpgTicked : {true, false}) {
    auto sheet = Open(jpgTicked ? "jpg" : "jpeg");
    Press(*sheet, QDialogButtonBox::Ok);
    // jpeg comes after jpg in the list.
    EXPECT_EQ(IsRegisteredOpenWith("jpg"), !jpgTicked);
  }
}

TEST_F(FiletypePage, AnUneditedPathKeepsItsBytes) {
  m_settings.m_strAppPathName = m_home.File("caf\xe9/quorvin");
  auto sheet = Open("");
  Press(*sheet, QDialogButtonBox::Ok);
  EXPECT_EQ(m_settings.m_strAppPathName, m_home.File("caf\xe9/quorvin"));
}

TEST_F(FiletypePage, ChangeOffersOnlyTheProgramsOwnNameAndTakesTheChoice) {
  auto sheet = Open("");
  const std::string chosen = m_home.Write("other place/" + GetFileNameOfPath(GetProgramPath()), "#!/bin/sh\n");
  QStringList filters;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    filters = dialog->nameFilters();
    dialog->setDirectory(QFile::decodeName(m_home.File("other place").c_str()));
    dialog->selectFile(QFile::decodeName(chosen.c_str()));
    static_cast<QDialog*>(dialog)->accept();
  });
  sheet->FiletypePage()->m_btnChange->click();
  const QString name = QFile::decodeName(GetFileNameOfPath(GetProgramPath()).c_str());
  EXPECT_EQ(filters, QStringList{name + " (" + name + ")"});
  EXPECT_EQ(sheet->FiletypePage()->m_editPath->text(), QFile::decodeName(chosen.c_str()));
  Press(*sheet, QDialogButtonBox::Ok);
  EXPECT_EQ(m_settings.m_strAppPathName, chosen);
}

TEST_F(FiletypePage, TheOptionCommandRunsTheSheetOnTheApplicationsSettings) {
  CQuorvinApp* app = AfxGetQuorvinApp();
  const std::string savedPath = app->m_strAppPathName, savedTypes = app->m_strRegFileTypes;
  app->m_strAppPathName = m_program;
  app->m_strRegFileTypes = "png";
  QString title, tab, ok, cancel;
  int tabs = 0, buttons = 0;
  QTimer::singleShot(0, [&] {
    auto* sheet = qobject_cast<COptionSheet*>(QApplication::activeModalWidget());
    ASSERT_NE(sheet, nullptr);
    title = sheet->windowTitle();
    tabs = sheet->Tabs()->count();
    tab = sheet->Tabs()->tabText(0);
    buttons = sheet->Buttons()->buttons().size();
    ok = sheet->Buttons()->button(QDialogButtonBox::Ok)->text();
    cancel = sheet->Buttons()->button(QDialogButtonBox::Cancel)->text();
    KeepScreenshot(sheet->grab().toImage(), app->m_bJapanese ? "options-sheet-ja" : "options-sheet-en");
    sheet->FiletypePage()->m_btnSelectAll->click();
    sheet->Buttons()->button(QDialogButtonBox::Ok)->click();
  });
  ShowOptionsSheet(nullptr);
  EXPECT_EQ(title, "Option");
  EXPECT_EQ(tabs, 1);
  EXPECT_EQ(tab, app->m_bJapanese ? QString::fromUtf8("ファイル関連") : QString("File Types"));
  EXPECT_EQ(buttons, 2);  // no Apply
  EXPECT_EQ(ok, "OK");
  EXPECT_EQ(cancel, app->m_bJapanese ? QString::fromUtf8("キャンセル") : QString("Cancel"));
  EXPECT_EQ(int(SplitString(app->m_strRegFileTypes, ';').size()), ViewableTypes());
  EXPECT_TRUE(IsRegisteredOpenWith("mp3"));
  app->m_strAppPathName = savedPath;
  app->m_strRegFileTypes = savedTypes;
}

}  // namespace
