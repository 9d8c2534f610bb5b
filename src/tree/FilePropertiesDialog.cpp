#include "tree/FilePropertiesDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/FileTypes.h"
#include "app/QuorvinApp.h"
#include "platform/codepage/CodePage.h"
#include "platform/imaging/PhotoInfo.h"
#include "platform/shell/ShellCommands.h"
#include "resources/Strings.h"

namespace {
bool Japanese() { return AfxGetQuorvinApp() && AfxGetQuorvinApp()->m_bJapanese; }
}  // namespace

namespace {

// One page of label: value rows, the values selectable.
QWidget* RowsPage(const std::vector<std::pair<std::string, std::string>>& rows, QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* form = new QFormLayout(page);
  for (const auto& [label, value] : rows) {
    auto* text = new QLabel(CodePage::ToQString(value), page);
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(CodePage::ToQString(label) + ":", text);
  }
  return page;
}

}  // namespace

CFilePropertiesDialog::CFilePropertiesDialog(const std::string& path, QWidget* parent) : QDialog(parent) {
  const bool japanese = Japanese();
  const auto rows = Shell::FileProperties(path, japanese);
  auto* layout = new QVBoxLayout(this);
  // A picture that tells how it was taken gets a page for that.
  const auto photo = (GetFileKind(path) & FT_IMAGE) ? Imaging::PhotoProperties(path, japanese)
                                                    : std::vector<std::pair<std::string, std::string>>();
  if (photo.empty()) {
    layout->addWidget(RowsPage(rows, this));
  } else {
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName("propertyPages");
    tabs->addTab(RowsPage(rows, tabs), LoadResQString(IDS_PROP_PAGE_GENERAL, japanese));
    tabs->addTab(RowsPage(photo, tabs), LoadResQString(IDS_PROP_PAGE_PHOTO, japanese));
    layout->addWidget(tabs);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  layout->addWidget(buttons);
  const QString name = rows.empty() ? CodePage::ToQString(path) : CodePage::ToQString(rows.front().second);
  setWindowTitle(LoadResQString(IDS_PROPERTIES_TITLE, japanese).arg(name));
  setObjectName("filePropertiesDialog");
}

CFilePropertiesDialog* CFilePropertiesDialog::Show(const std::string& path, QWidget* parent) {
  if (Shell::FileProperties(path, false).empty()) return nullptr;
  auto* dialog = new CFilePropertiesDialog(path, parent ? parent->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
  return dialog;
}
