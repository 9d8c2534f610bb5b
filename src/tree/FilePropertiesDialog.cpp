#include "tree/FilePropertiesDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/QuorvinApp.h"
#include "platform/codepage/CodePage.h"
#include "platform/shell/ShellCommands.h"
#include "resources/Strings.h"

namespace {
bool Japanese() { return AfxGetQuorvinApp() && AfxGetQuorvinApp()->m_bJapanese; }
}  // namespace

CFilePropertiesDialog::CFilePropertiesDialog(const std::string& path, QWidget* parent) : QDialog(parent) {
  const bool japanese = Japanese();
  const auto rows = Shell::FileProperties(path, japanese);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  for (const auto& [label, value] : rows) {
    auto* text = new QLabel(CodePage::ToQString(value), this);
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(CodePage::ToQString(label) + ":", text);
  }
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  layout->addWidget(buttons);
  const QString name = rows.empty() ? CodePage::ToQString(path) : CodePage::ToQString(rows.front().second);
  setWindowTitle(QString::fromStdString(LoadResString(IDS_PROPERTIES_TITLE, japanese)).arg(name));
  setObjectName("filePropertiesDialog");
}

CFilePropertiesDialog* CFilePropertiesDialog::Show(const std::string& path, QWidget* parent) {
  if (Shell::FileProperties(path, false).empty()) return nullptr;
  auto* dialog = new CFilePropertiesDialog(path, parent ? parent->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
  return dialog;
}
