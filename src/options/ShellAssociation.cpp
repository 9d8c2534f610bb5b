#include "options/ShellAssociation.h"

#include "app/FileTypes.h"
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
  for (int i = 0; rows[i].szExt[0]; ++i) {
    settings.m_strRegFileTypes += std::string(";") + rows[i].szExt;
    RegisterOpenWith(rows[i].szExt, programPath);
  }
  if (!settings.m_strRegFileTypes.empty()) settings.m_strRegFileTypes.erase(0, 1);
}

void RefreshShellAssociations(QuorvinSettings& settings) { RegisterAllOnFirstRun(settings, GetProgramPath()); }
