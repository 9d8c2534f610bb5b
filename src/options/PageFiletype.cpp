#include "options/PageFiletype.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "app/PathServices.h"
#include "app/Settings.h"
#include "dialogs/DialogUnits.h"
#include "dialogs/QuorvinDialog.h"
#include "options/ColumnSortList.h"
#include "options/ShellAssociation.h"
#include "platform/codepage/CodePage.h"
#include "platform/shell/ShellIcons.h"
#include "resources/Strings.h"

namespace {

// The page is written in Japanese; the English set has its own words for every text.
const char* const PAGE_TITLE = "ファイル関連";
const char* const PAGE_INTRO =
    "コンテキストメニューに関する設定です。\n"
    "ファイルをチェックした場合、エクスプローラでそのタイプのファイルに右クリックすると本プログラムで開くというアイテムが出てきます。";
constexpr int IDC_EDIT_PATH = 1057, IDC_CHANGE = 1058, IDC_LIST = 1054, IDC_SELECT_ALL = 1055, IDC_CLEAR = 1056;

// A small icon drawn on white, as the page's image list keeps them.
QPixmap SmallIconOnWhite(const QIcon& icon) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  icon.paint(&p, QRect(0, 0, 16, 16));
  return pixmap;
}

// The page is laid out for a Japanese font; with another one its Japanese texts fall back to
// glyphs of other metrics and no longer fit their boxes.
QFont PageFont(QFont font) {
  const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
  QString chosen;
  for (const QString& family : families)
    if (family.contains("Sans CJK JP") || (chosen.isEmpty() && family.contains("Gothic"))) chosen = family;
  if (chosen.isEmpty() && !families.isEmpty()) chosen = families.front();
  if (!chosen.isEmpty() && !families.contains(font.family())) font.setFamily(chosen);
  return font;
}

}  // namespace

CPageFiletype::CPageFiletype(QuorvinSettings& settings, QWidget* parent)
    : QWidget(parent),
      m_editPath(new QLineEdit(this)),
      m_list(new CColumnSortList(this)),
      m_wndIntro(new QLabel(DialogString(PAGE_INTRO), this)),
      m_btnChange(new QPushButton(DialogString("変更"), this)),
      m_btnSelectAll(new QPushButton(DialogString("全て選択"), this)),
      m_btnClear(new QPushButton(DialogString("クリア"), this)),
      m_settings(settings) {
  setFont(PageFont(font()));
  m_wndIntro->setWordWrap(true);
  m_wndIntro->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  const struct {
    QWidget* w;
    int id, x, y, cx, cy;
  } controls[] = {
      {m_wndIntro, 0, 7, 5, 195, 27},           {m_editPath, IDC_EDIT_PATH, 7, 36, 157, 14},
      {m_btnChange, IDC_CHANGE, 168, 36, 34, 14}, {m_list, IDC_LIST, 7, 53, 157, 109},
      {m_btnSelectAll, IDC_SELECT_ALL, 168, 130, 34, 14}, {m_btnClear, IDC_CLEAR, 168, 148, 34, 14},
  };
  for (const auto& c : controls) {
    c.w->setGeometry(DialogUnitsToPixels(font(), c.x, c.y, c.cx, c.cy));
    if (c.id) c.w->setProperty("controlId", c.id);
  }
  // Tab order as the controls stand on the page.
  setTabOrder(m_editPath, m_btnChange);
  setTabOrder(m_btnChange, m_list);
  setTabOrder(m_list, m_btnSelectAll);
  setTabOrder(m_btnSelectAll, m_btnClear);
  setMinimumSize(DialogUnitsToPixels(font(), 0, 0, 209, 169).size());
  // Enter confirms the sheet wherever the focus is on the page, also on one of its buttons.
  for (QPushButton* button : {m_btnChange, m_btnSelectAll, m_btnClear}) button->setAutoDefault(false);
  connect(m_btnChange, &QPushButton::clicked, this, &CPageFiletype::OnChangePath);
  connect(m_btnSelectAll, &QPushButton::clicked, this, &CPageFiletype::OnSelectAll);
  connect(m_btnClear, &QPushButton::clicked, this, &CPageFiletype::OnClear);
}

CPageFiletype::~CPageFiletype() = default;

QString CPageFiletype::Title() const { return DialogString(PAGE_TITLE); }

bool CPageFiletype::OnInitDialog() {
  m_strPath = m_settings.m_strAppPathName;
  m_editPath->setText(CodePage::ToQString(m_strPath));
  m_pRows = CollectFileTypes(0, FTF_VIEWABLE);
  for (m_nRows = 0; m_pRows[m_nRows].szExt[0]; ++m_nRows) {
  }
  m_list->SetHeadings("Format,100;Description,150");
  m_images.clear();
  const std::vector<std::string> registered = SplitString(m_settings.m_strRegFileTypes, ';');
  for (int i = 0; i < m_nRows; ++i) {
    const FileTypeEntry& row = m_pRows[i];
    const int item = m_list->AddItem({row.szExt, row.szDescription});
    for (const std::string& ext : registered)
      if (ext == row.szExt) m_list->SetCheck(item, true);
    m_images.push_back(SmallIconOnWhite(Shell::GetFileTypeIcon(std::string("a.") + row.szExt)));
    m_list->SetItemImage(item, QIcon(m_images.back()));
  }
  m_editPath->setFocus();
  return true;
}

void CPageFiletype::OnSelectAll() {
  for (int i = 0; i < m_list->GetItemCount(); ++i) m_list->SetCheck(i, true);
}

void CPageFiletype::OnClear() {
  for (int i = 0; i < m_list->GetItemCount(); ++i) m_list->SetCheck(i, false);
}

void CPageFiletype::OnChangePath() {
  // Only files named as the program are offered. A program here has no extension to default to.
  const std::string name = GetFileNameOfPath(GetProgramPath());
  CQuorvinDialog dialog(true, "", name, OFN_EXPLORER | OFN_OVERWRITEPROMPT, name + "|" + name + "||", this);
  if (dialog.DoModal() != QDialog::Accepted) return;
  m_strPath = dialog.GetPathName();
  m_editPath->setText(CodePage::ToQString(m_strPath));
}

bool CPageFiletype::OnApply() {
  // A path the user did not edit keeps its bytes, also those the display cannot show.
  const QString text = m_editPath->text();
  m_settings.m_strAppPathName = text == CodePage::ToQString(m_strPath) ? m_strPath : CodePage::FromQString(text);
  m_settings.m_strRegFileTypes.clear();
  // Display order: after sorting the list, the setting follows the sorted order.
  for (int i = 0; i < m_list->GetItemCount(); ++i) {
    const std::string ext = m_list->GetItemText(i, 0);
    if (m_list->GetCheck(i)) {
      m_settings.m_strRegFileTypes += ";" + ext;
      RegisterOpenWith(ext, m_settings.m_strAppPathName);
    } else {
      UnregisterOpenWith(ext);
    }
  }
  if (!m_settings.m_strRegFileTypes.empty() && m_settings.m_strRegFileTypes[0] == ';') m_settings.m_strRegFileTypes.erase(0, 1);
  return true;
}
