#include "options/OptionSheet.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/QuorvinApp.h"
#include "dialogs/ModalRun.h"
#include "frame/BarImages.h"
#include "options/PageFiletype.h"
#include "resources/Strings.h"

COptionSheet::COptionSheet(QuorvinSettings& settings, bool bJapanese, QWidget* parent)
    : QDialog(parent),
      m_pTabs(new QTabWidget(this)),
      m_pPageFiletype(new CPageFiletype(settings)),
      m_pButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
  setObjectName("OptionSheet");
  setWindowTitle("Option");
  setWindowIcon(ApplicationIcon());
  m_pTabs->addTab(m_pPageFiletype, m_pPageFiletype->Title());
  // The sheet's own buttons follow the system's language; there is no Apply.
  m_pButtons->button(QDialogButtonBox::Ok)->setText("OK");
  // Enter confirms the sheet, as OK is its default button.
  m_pButtons->button(QDialogButtonBox::Ok)->setDefault(true);
  m_pButtons->button(QDialogButtonBox::Cancel)->setText(QString::fromStdString(DialogText("キャンセル", bJapanese)));
  connect(m_pButtons, &QDialogButtonBox::accepted, this, &COptionSheet::accept);
  connect(m_pButtons, &QDialogButtonBox::rejected, this, &COptionSheet::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pTabs);
  layout->addWidget(m_pButtons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  m_pPageFiletype->OnInitDialog();
}

void COptionSheet::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The keyboard starts on the program path, also when the tab bar would take it first
  // (the window system's activation can come before or after the page is laid out).
  m_pPageFiletype->m_editPath->setFocus(Qt::OtherFocusReason);
}

void COptionSheet::accept() {
  if (!m_pPageFiletype->OnApply()) return;
  QDialog::accept();
}

void ShowOptionsSheet(QWidget* parent) {
  CQuorvinApp* app = AfxGetQuorvinApp();
  if (!app) return;
  COptionSheet sheet(*app, app->m_bJapanese, parent);
  ExecModal(sheet);
}
