#include "options/ShellAssociation.h"

#include <QStandardPaths>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "app/FileTypes.h"
#include "app/MessageBox.h"
#include "app/PathServices.h"
#include "app/Settings.h"
#include "platform/associations/Associations.h"
#include "resources/Strings.h"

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
    AfxMessageBox(LoadResQString(IDS_OPEN_WITH_NOT_ADDED, settings.m_bJapanese), QMessageBox::Warning);
  if (!settings.m_strRegFileTypes.empty()) settings.m_strRegFileTypes.erase(0, 1);
}

namespace {

constexpr const char* PROGRAM_NAME = "quorvin";

std::string RealPath(const std::string& path) {
  char buf[PATH_MAX + 1];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// A program the desktop can still start: a name found on PATH, or an executable file.
bool IsRunnable(const std::string& program) {
  if (program.find('/') == std::string::npos)
    return !program.empty() && !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty();
  struct stat st {};
  return ::stat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(program.c_str(), X_OK) == 0;
}

}  // namespace

std::string ProgramForAssociations(const std::string& runningProgram) {
  // The installed program is named by its name, so the entry survives an upgrade that moves it.
  const QString onPath = QStandardPaths::findExecutable(PROGRAM_NAME);
  const std::string running = RealPath(runningProgram);
  if (!onPath.isEmpty() && !running.empty() && RealPath(onPath.toStdString()) == running) return PROGRAM_NAME;
  return running.empty() ? runningProgram : running;
}

void RefreshShellAssociations(QuorvinSettings& settings, const std::string& runningProgram) {
  const std::string program = ProgramForAssociations(runningProgram);
  const std::vector<std::string> earlier = Associations::RemoveEarlierEntries();
  if (settings.m_strAppPathName.empty()) {
    RegisterAllOnFirstRun(settings, program);
    return;
  }
  // A program that moved away (or a build run before the install) no longer starts.
  if (settings.m_strAppPathName != program && (!IsRunnable(settings.m_strAppPathName) || program == PROGRAM_NAME))
    settings.m_strAppPathName = program;
  Associations::SetOpenWithProgram(settings.m_strAppPathName);
  // The types an earlier version offered move to the one entry.
  for (const std::string& ext : SplitString(settings.m_strRegFileTypes, ';'))
    if (std::find(earlier.begin(), earlier.end(), Associations::MimeTypeForExtension(ext)) != earlier.end())
      RegisterOpenWith(ext, settings.m_strAppPathName);
}

void RefreshShellAssociations(QuorvinSettings& settings) { RefreshShellAssociations(settings, GetProgramPath()); }
