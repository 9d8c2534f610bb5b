#include "dialogs/FileProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "dialogs/DialogUnits.h"
#include "platform/codepage/CodePage.h"
#include "resources/Strings.h"

CFileProgress::CFileProgress(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint) {
  setObjectName("FileProgress");
  const QFont f = font();
  auto place = [&](QWidget* w, int x, int y, int cx, int cy) { w->setGeometry(DialogUnitsToPixels(f, x, y, cx, cy)); };
  // The captions reach up to the texts beside them, so they are not cut in wider fonts.
  place(new QLabel("From:", this), 5, 6, 20, 8);
  m_wndFrom = new QLabel(DialogString("から"), this);
  place(m_wndFrom, 25, 6, 186, 8);
  place(new QLabel("To:", this), 5, 17, 20, 8);
  m_wndTo = new QLabel(DialogString("まで"), this);
  place(m_wndTo, 25, 17, 186, 8);
  m_wndProgress = new QProgressBar(this);
  m_wndProgress->setTextVisible(false);
  place(m_wndProgress, 5, 34, 172, 14);
  m_wndCancel = new QPushButton(DialogString("ｷｬﾝｾﾙ"), this);
  place(m_wndCancel, 181, 34, 30, 14);
  connect(m_wndCancel, &QPushButton::clicked, this, &CFileProgress::cancelRequested);
  setFixedSize(DialogUnitsToPixels(f, 0, 0, 218, 55).size());
}

void CFileProgress::SetFrom(const std::string& text) { m_wndFrom->setText(CodePage::ToQString(text)); }
void CFileProgress::SetTo(const std::string& text) { m_wndTo->setText(CodePage::ToQString(text)); }

void CFileProgress::reject() { Q_EMIT cancelRequested(); }
