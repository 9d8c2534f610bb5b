#include "dialogs/QuorvinDialog.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include "app/MessageBox.h"
#include "app/PathServices.h"
#include "dialogs/ModalRun.h"
#include "platform/codepage/CodePage.h"

int PreselectFilterIndex(const std::string& defExt, const std::string& filter) {
  if (defExt.empty() || filter.empty()) return 0;
  const std::vector<std::string> parts = SplitString(filter, '|');
  int index = 0;
  for (size_t i = 1; i < parts.size(); i += 2)
    if (parts[i].find(defExt) != std::string::npos) index = int((i - 1) / 2 + 1);
  return index;
}

QStringList ToNameFilters(const std::string& filter) {
  const std::vector<std::string> parts = SplitString(filter, '|');
  QStringList out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string description = parts[i];
    // The description may already name its patterns in brackets; the toolkit wants its own form.
    if (const size_t open = description.rfind(" ("); open != std::string::npos && description.back() == ')')
      description.erase(open);
    std::string patterns = parts[i + 1];
    for (char& c : patterns)
      if (c == ';') c = ' ';
    out << CodePage::ToQString(description + " (" + patterns + ")");
  }
  return out;
}

CQuorvinDialog::CQuorvinDialog(bool bOpenFileDialog, const std::string& defExt, const std::string& fileName,
                               unsigned flags, const std::string& filter, QWidget* parent)
    : QFileDialog(parent) {
  setObjectName("QuorvinDialog");
  setAcceptMode(bOpenFileDialog ? AcceptOpen : AcceptSave);
  setFileMode(bOpenFileDialog ? ExistingFile : AnyFile);
  setOption(DontConfirmOverwrite, !(flags & OFN_OVERWRITEPROMPT));
  if (!defExt.empty()) setDefaultSuffix(CodePage::ToQString(defExt));
  const QStringList filters = ToNameFilters(filter);
  if (!filters.isEmpty()) setNameFilters(filters);
  m_nFilterIndex = PreselectFilterIndex(defExt, filter);
  if (m_nFilterIndex > 0 && m_nFilterIndex <= filters.size()) selectNameFilter(filters[m_nFilterIndex - 1]);
  if (!fileName.empty()) {
    m_strInitialPath = fileName;
    const size_t slash = fileName.rfind('/');
    if (slash != std::string::npos) setDirectory(QFile::decodeName(fileName.substr(0, slash + 1).c_str()));
    selectFile(QFile::decodeName(fileName.substr(slash == std::string::npos ? 0 : slash + 1).c_str()));
  }
}

int CQuorvinDialog::DoModal() { return ExecModal(*this); }

void CQuorvinDialog::accept() {
  const auto* edit = findChild<QLineEdit*>("fileNameEdit");
  const QString typed = edit ? edit->text() : QString();
  if (acceptMode() != AcceptSave || !typed.contains('"')) {
    m_strTypedPath.clear();
    QFileDialog::accept();
    return;
  }
  // The toolkit reads quotes in the name field as a list of names, so `a "b".jpg` would save
  // as `b`: a save takes the name exactly as typed instead.
  QString path = typed.startsWith('/') ? typed : directory().absolutePath() + "/" + typed;
  if (!defaultSuffix().isEmpty() && QFileInfo(typed).suffix().isEmpty()) path += "." + defaultSuffix();
  if (QFileInfo(path).isDir()) return;
  if (!testOption(DontConfirmOverwrite) && QFileInfo::exists(path) &&
      AfxMessageBox(QString("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName()),
                    QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
    return;
  m_strTypedPath = QFile::encodeName(path).toStdString();
  QDialog::accept();
}

std::string CQuorvinDialog::GetPathName() const {
  if (!m_strTypedPath.empty()) return m_strTypedPath;
  const QStringList files = selectedFiles();
  if (files.isEmpty()) return std::string();
  // A proposed name that is not valid in the code page shows with replacement characters;
  // when it comes back unchanged, it is still the file it named.
  if (!m_strInitialPath.empty() && files.front() == QFile::decodeName(m_strInitialPath.c_str())) return m_strInitialPath;
  return QFile::encodeName(files.front()).toStdString();
}
