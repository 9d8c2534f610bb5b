#include "options/ShellAssociation.h"

#include "app/FileTypes.h"
#include "app/MessageBox.h"
#include "app/PathServices.h"
#include "app/Settings.h"
#include "platform/associations/Associations.h"

long RegisterOpenWith(const std::string& extension, const std::string& programPath) {
  const std::string mimeType = Associations::MimeTypeForExtension(extension);
  if (mimeType.empty()) return Associations::ASSOC_NOT_FOUND;
  return Associations::AddOpenWith(mimeType, programPath);
}

long UnregisterOpenWith(const std::string& extension) {
  const std::string mimeType = Associations::MimeTypeForExtension(extension);
  if (mimeType.empty()) return Associations::ASSOC_NOT_FOUND;
  return Associations::RemoveOpenWith(mimeType);
}

bool IsRegisteredOpenWith(const std::string& extension) {
  return Associations::HasOpenWith(Associations::MimeTypeForExtension(extension));
}

void RegisterAllOnFirstRun(QuorvinSettings& settings, const std::string& programPath) {
  if (!settings.m_strAppPathName.empty()) return;
  settings.m_strAppPathName = programPath;
  settings.m_strRegFileTypes.clear();
  const auto rows = CollectFileTypes(0, FTF_VIEWABLE);
  // A type whose entry cannot be written is still recorded, as the page shows it ticked.
  bool denied = false;
  for (int i = 0; rows[i].szExt[0]; ++i) {
    settings.m_strRegFileTypes += std::string(";") + rows[i].szExt;
    denied = RegisterOpenWith(rows[i].szExt, programPath) == Associations::ASSOC_ACCESS_DENIED || denied;
  }
  // Read-only files are left alone; the user hears of it once, not once per type.
  if (denied)
    AfxMessageBox(settings.m_bJapanese
                      ? QString("「Quorvin で開く」を追加できない種類があります。変更するファイルが読み取り専用か、"
                                "書き込む権限がないため、そのままにしました。")
                      : QString("\"Open with Quorvin\" could not be added for some types: a file it would change is "
                                "read-only or may not be written. Those files were left as they were."),
                  QMessageBox::Warning);
  if (!settings.m_strRegFileTypes.empty()) settings.m_strRegFileTypes.erase(0, 1);
}

void RefreshShellAssociations(QuorvinSettings& settings) { RegisterAllOnFirstRun(settings, GetProgramPath()); }
