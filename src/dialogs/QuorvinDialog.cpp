#include "dialogs/QuorvinDialog.h"

#include <QFile>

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
    const size_t slash = fileName.rfind('/');
    if (slash != std::string::npos) setDirectory(QFile::decodeName(fileName.substr(0, slash + 1).c_str()));
    selectFile(QFile::decodeName(fileName.substr(slash == std::string::npos ? 0 : slash + 1).c_str()));
  }
}

int CQuorvinDialog::DoModal() { return ExecModal(*this); }

std::string CQuorvinDialog::GetPathName() const {
  const QStringList files = selectedFiles();
  return files.isEmpty() ? std::string() : QFile::encodeName(files.front()).toStdString();
}
