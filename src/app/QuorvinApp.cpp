#include "app/QuorvinApp.h"

#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QMainWindow>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QTimer>
#include <QWindow>
#include <cstdio>

#include "app/AboutBox.h"
#include "app/FolderItems.h"
#include "app/PathServices.h"
#include "app/SplashWnd.h"
#include "platform/codepage/CodePage.h"
#include "platform/profile/Profile.h"
#include "platform/imaging/Image.h"
#include "resources/CommandIds.h"
#include "resources/Strings.h"

std::unique_ptr<FolderItemList> g_folderItems;
std::string g_strCmdLineFile;

CQuorvinApp* AfxGetQuorvinApp() { return qobject_cast<CQuorvinApp*>(QCoreApplication::instance()); }

// ---------------------------------------------------------------- application

CQuorvinApp::CQuorvinApp(int& argc, char** argv) : QApplication(argc, argv) {
  Imaging::StartImaging();
  m_bJapanese = CodePage::IsJapaneseLocale();
  SetResourceLanguage(m_bJapanese);
  setApplicationName("quorvin");
  setOrganizationName("Quorvin");
  setQuitOnLastWindowClosed(true);
  // Outside a desktop session (a bare X server, offscreen) no icon theme and no search
  // path is set; look where the desktop keeps its themes and take its standard one, so
  // files and folders get their usual icons.
  QStringList paths = QIcon::themeSearchPaths();
  QStringList dataDirs = qEnvironmentVariable("XDG_DATA_DIRS", "/usr/local/share:/usr/share").split(':', Qt::SkipEmptyParts);
  dataDirs.prepend(qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + "/.local/share"));
  for (const QString& dir : dataDirs)
    if (!paths.contains(dir + "/icons")) paths << dir + "/icons";
  QIcon::setThemeSearchPaths(paths);
  if (QIcon::themeName().isEmpty() || QIcon::themeName() == "hicolor")
    for (const char* theme : {"Adwaita", "breeze", "gnome"})
      for (const QString& dir : dataDirs)
        if (QFile::exists(dir + "/icons/" + theme + "/index.theme")) {
          QIcon::setThemeName(theme);
          goto themeChosen;
        }
themeChosen:;
}

CQuorvinApp::~CQuorvinApp() {
  delete m_pSplashWnd;
  m_pSplashWnd = nullptr;
}

std::string CQuorvinApp::ApplicationName() const {
  // The title string names the profile; the English set leaves it empty, and the
  // program file's name stands in.
  const std::string title = LoadResString(ID_APP_TITLE, m_bJapanese);
  if (!title.empty()) return title;
  std::string name = GetFileNameOfPath(GetProgramPath());
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name.empty() ? "quorvin" : name;
}

void CQuorvinApp::DestroySplash() {
  if (!m_pSplashWnd) return;
  // The splash may be the window whose hand-over of the focus is under way (the frame's first
  // selection can come from it), so it goes once that is done.
  m_pSplashWnd->hide();
  m_pSplashWnd->deleteLater();
  m_pSplashWnd = nullptr;
}

void CQuorvinApp::OpenProfile() { m_pProfile = std::make_unique<CProfile>(ApplicationName()); }

void CQuorvinApp::OnAppAbout() {
  CAboutBox about(m_pMainWnd);
  about.exec();
}

void CQuorvinApp::OnFilePrintSetup() {
  static QPrinter printer;
  QPageSetupDialog dlg(&printer, m_pMainWnd);
  dlg.exec();
}

void CQuorvinApp::AddToRecentFileList(const std::string& path) { m_recentFiles.Add(path); }

void CQuorvinApp::RequestQuit() {
  if (m_nPumpDepth > 0) {
    m_bQuitPending = true;
    return;
  }
  if (m_pMainWnd) m_pMainWnd->close();
}

void CQuorvinApp::RepostQuit() {
  m_bQuitPending = false;
  QTimer::singleShot(0, this, [this] {
    if (m_pMainWnd) m_pMainWnd->close();
  });
}
