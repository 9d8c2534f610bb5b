#include "frame/HelpWindow.h"

#include <QFile>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/PathServices.h"
#include "app/QuorvinApp.h"

CHelpWindow::CHelpWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("helpWindow");
  setWindowTitle("Quorvin Help");
  resize(620, 560);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* browser = new QTextBrowser(this);
  browser->setOpenExternalLinks(true);
  layout->addWidget(browser);
  const bool ja = AfxGetQuorvinApp() && AfxGetQuorvinApp()->m_bJapanese;
  const std::string folder = GetDataFolder() + "/help/";
  std::string page = folder + (ja ? "index.ja.html" : "index.html");
  if (!QFile::exists(QString::fromStdString(page))) page = folder + "index.html";
  m_strPage = QString::fromStdString(page);
  if (QFile::exists(m_strPage)) browser->setSource(QUrl::fromLocalFile(m_strPage));
  else browser->setPlainText(QString("The help page %1 is missing.").arg(m_strPage));
}

CHelpWindow* CHelpWindow::Show(QWidget* parent) {
  auto* existing = parent->findChild<CHelpWindow*>("helpWindow");
  CHelpWindow* w = existing ? existing : new CHelpWindow(parent);
  w->show();
  w->raise();
  w->activateWindow();
  return w;
}
