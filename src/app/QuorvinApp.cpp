#include "app/QuorvinApp.h"

#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QTimer>
#include <QWindow>
#include <cstdio>

#include "app/AboutBox.h"
#include "app/FolderItems.h"
#include "app/MessageBox.h"
#include "app/PathServices.h"
#include "app/ScriptRunner.h"
#include "app/SplashWnd.h"
#include "convert/BatchConversion.h"
#include "frame/BarImages.h"
#include "frame/MainFrame.h"
#include "options/ShellAssociation.h"
#include "frame/ViewBase.h"
#include "platform/codepage/CodePage.h"
#include "platform/profile/Profile.h"
#include "resources/CommandIds.h"
#include "resources/Strings.h"
#include "text/QuorvinDoc.h"

std::unique_ptr<FolderItemList> g_folderItems;
std::string g_strCmdLineFile;

CQuorvinApp* AfxGetQuorvinApp() { return qobject_cast<CQuorvinApp*>(QCoreApplication::instance()); }

// ---------------------------------------------------------------- command line

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  // Arguments stay the bytes they were given: a path need not be valid in the code page.
  CommandLine cl;
  using A = CommandLine::Action;
  static const std::pair<std::string, A::Kind> valued[] = {
      {"--geometry", A::Geometry}, {"--command", A::Command}, {"--key", A::Key},
      {"--select", A::Select},     {"--wait-ms", A::WaitMs},  {"--state", A::State},
      {"--screenshot", A::Screenshot},
  };
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      cl.bHelp = true;
      continue;
    }
    if (arg == "--version") {
      cl.bVersion = true;
      continue;
    }
    bool matched = false;
    for (const auto& [name, kind] : valued) {
      std::string value;
      if (arg == name) {
        if (i + 1 >= args.size()) {
          cl.error = name + " needs a value";
          return cl;
        }
        value = args[++i];
      } else if (arg.rfind(name + "=", 0) == 0) {
        value = arg.substr(name.size() + 1);
      } else {
        continue;
      }
      matched = true;
      if (kind == A::Select) value = AbsolutePath(value);
      cl.actions.push_back({kind, value});
      break;
    }
    if (matched) continue;
    if (arg.rfind("--", 0) == 0) {
      cl.error = "unknown option " + arg;
      return cl;
    }
    if (cl.file.empty()) cl.file = AbsolutePath(arg);
  }
  return cl;
}

std::string CommandLineHelp() {
  return "Usage: quorvin [options] [path]\n"
         "Starts Quorvin, optionally with a file or folder.\n\n"
         "Scripting options, run in order once start-up is idle:\n"
         "  --geometry WxH     window size for this run (not stored)\n"
         "  --command ID       run a command by number through the routing (repeatable)\n"
         "  --key SEQ          send a key sequence such as Ctrl+Shift+Left (repeatable)\n"
         "  --select PATH      point the explorer tree at a path\n"
         "  --wait-ms N        let the program run for N milliseconds\n"
         "  --state FILE       write the program's state as JSON\n"
         "  --screenshot FILE  write a PNG of the main window\n"
         "  --help, --version\n";
}

// ---------------------------------------------------------------- application

CQuorvinApp::CQuorvinApp(int& argc, char** argv) : QApplication(argc, argv) {
  m_bJapanese = CodePage::IsJapaneseLocale();
  setApplicationName("quorvin");
  setOrganizationName("Quorvin");
  setQuitOnLastWindowClosed(true);
  setWindowIcon(ApplicationIcon());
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
  m_pSplashWnd->hide();
  delete m_pSplashWnd;
  m_pSplashWnd = nullptr;
}

bool CQuorvinApp::InitInstance() {
  // 1-3: the imaging layer needs no start; the toolkit's own failure to start (no
  // display) ends the program before this point with the toolkit's message.
  if (!QGuiApplication::primaryScreen()) {
    AfxMessageBox(QString::fromStdString(LoadResString(IDS_OLE_INIT_FAILED, true)), QMessageBox::Critical);
    return false;
  }

  // 4. The splash.
  m_pSplashWnd = new CSplashWnd(":/images/splash.png", 180, 120);
  m_pSplashWnd->m_strText = "Quorvin";
  if (m_pSplashWnd->m_bLoaded && !m_cmdLine.Scripted()) {
    if (m_pSplashWnd->Create()) {
      m_pSplashWnd->repaint();
      m_pSplashWnd->DrawText();
    }
  }

  // 5. Settings.
  m_pProfile = std::make_unique<CProfile>(ApplicationName());
  LoadFirstGroup(*m_pProfile);
  RefreshShellAssociations(*this);
  LoadSecondGroup(*m_pProfile);

  // 6. The folder item list.
  g_folderItems = std::make_unique<FolderItemList>();
  m_bFolderItemsCreated = true;

  // 10. The folder last looked at comes from the recent-file list (read in step 5).
  // 11. The command line.
  g_strCmdLineFile = m_cmdLine.file;

  // 12. The document and the frame.
  m_pDocument = std::make_unique<CQuorvinDoc>();
  auto* frame = new CMainFrame(m_pDocument.get());
  m_pMainWnd = frame;
  if (!frame->Create()) {
    delete frame;
    m_pMainWnd = nullptr;
    return false;
  }
  if (g_strCmdLineFile.empty()) m_pDocument->OnNewDocument();
  else m_pDocument->OnOpenDocument(g_strCmdLineFile);  // pending: opens through the tree later

  // 13. Show the frame and accept dropped files.
  frame->show();
  frame->raise();
  frame->activateWindow();
  if (CQuorvinViewBase* right = frame->GetRightView()) right->OnInitialUpdate();

  if (m_cmdLine.Scripted()) {
    m_pScript = std::make_unique<CScriptRunner>(m_cmdLine);
    m_pScript->Start();
  }
  return true;
}

int CQuorvinApp::ExitInstance() {
  // A running conversion talks to the frame: stop it before the frame goes. The frame and
  // its views go with the end of the event loop, before the shared lists are released.
  g_bConvertCancel = 1;
  WaitForConversion();
  if (m_pMainWnd) {
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
  }
  if (m_bFolderItemsCreated && g_folderItems) {
    g_folderItems->clear();
    g_folderItems.reset();
  }
  if (m_pProfile) {
    SaveSettings(*m_pProfile);
    m_pProfile->Flush();
  }
  if (m_pScript && m_pScript->Failed()) return 2;
  return m_nExitCode;
}

int CQuorvinApp::Run() {
  if (!InitInstance()) {
    ExitInstance();
    return 1;
  }
  exec();
  return ExitInstance();
}

void CQuorvinApp::OnAppAbout() {
  CAboutBox about(m_pMainWnd);
  about.exec();
}

void CQuorvinApp::OpenRecentFile(size_t index) {
  // A copy: opening the file reorders the list.
  if (index < m_recentFiles.Files().size()) OpenDocumentFile(std::string(m_recentFiles.Files()[index]));
}

void CQuorvinApp::OnFileOpen() {
  const QString file = QFileDialog::getOpenFileName(m_pMainWnd, QString(), QString(), "All files (*)");
  if (!file.isEmpty()) OpenDocumentFile(QFile::encodeName(file).toStdString());
}

void CQuorvinApp::OnFilePrintSetup() {
  static QPrinter printer;
  QPageSetupDialog dlg(&printer, m_pMainWnd);
  dlg.exec();
}

bool CQuorvinApp::OpenDocumentFile(const std::string& path) {
  CMainFrame* frame = AfxGetMainFrame();
  CQuorvinDoc* doc = frame ? frame->GetDocument() : m_pDocument.get();
  return doc && doc->OnOpenDocument(path);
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
