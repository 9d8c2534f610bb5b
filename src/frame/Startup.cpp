#include "frame/Startup.h"

#include <QStringList>
#include <QTimer>

#include "app/FolderItems.h"
#include "app/MessageBox.h"
#include "app/PathServices.h"
#include "app/QuorvinApp.h"
#include "app/SplashWnd.h"
#include "convert/BatchConversion.h"
#include "frame/BarImages.h"
#include "frame/MainFrame.h"
#include "frame/ViewBase.h"
#include "options/ShellAssociation.h"
#include "platform/codepage/CodePage.h"
#include "platform/profile/Profile.h"
#include "resources/Strings.h"
#include "text/QuorvinDoc.h"

namespace {

// A path that does not exist opens its nearest existing folder, and paths after the first
// are not opened; each gets a message, so nothing the user asked for goes unanswered.
std::vector<QString> CheckCommandLinePaths(const CommandLine& cl, bool bJapanese, std::string& file) {
  std::vector<QString> messages;
  if (!cl.file.empty()) {
    file = NearestExistingPath(cl.file);
    if (file != cl.file)
      messages.push_back(LoadResQString(IDS_PATH_NOT_FOUND_NEAREST, bJapanese)
                             .arg(CodePage::ToQString(cl.file), CodePage::ToQString(file)));
  }
  if (!cl.ignored.empty()) {
    QStringList rest;
    for (const std::string& path : cl.ignored) rest << CodePage::ToQString(path);
    messages.push_back(LoadResQString(IDS_ONLY_FIRST_PATH_OPENED, bJapanese).arg(rest.join('\n')));
  }
  return messages;
}

}  // namespace

CQuorvinStartup::CQuorvinStartup(CQuorvinApp& app, CommandLine cmdLine) : m_app(app), m_cmdLine(std::move(cmdLine)) {}

CQuorvinStartup::~CQuorvinStartup() = default;

bool CQuorvinStartup::InitInstance() {
  CQuorvinApp& app = m_app;
  app.setWindowIcon(ApplicationIcon());
  // 1-3: the imaging layer needs no start; the toolkit's own failure to start (no
  // display) ends the program before this point with the toolkit's message.
  if (!QGuiApplication::primaryScreen()) {
    AfxMessageBox(QString::fromStdString(LoadResString(IDS_OLE_INIT_FAILED, true)), QMessageBox::Critical);
    return false;
  }

  // 4. The splash.
  app.m_pSplashWnd = new CSplashWnd(":/images/splash.png", 180, 120);
  app.m_pSplashWnd->m_strText = "Quorvin";
  if (app.m_pSplashWnd->m_bLoaded && !m_cmdLine.Scripted()) {
    if (app.m_pSplashWnd->Create()) {
      app.m_pSplashWnd->repaint();
      app.m_pSplashWnd->DrawText();
    }
  }

  // 5. Settings.
  app.OpenProfile();
  app.LoadFirstGroup(*app.Profile());
  RefreshShellAssociations(app);
  app.LoadSecondGroup(*app.Profile());

  // 6. The folder item list.
  g_folderItems = std::make_unique<FolderItemList>();
  m_bFolderItemsCreated = true;

  // 10. The folder last looked at comes from the recent-file list (read in step 5).
  // 11. The command line.
  g_strCmdLineFile = m_cmdLine.file;
  const std::vector<QString> startMessages = CheckCommandLinePaths(m_cmdLine, app.m_bJapanese, g_strCmdLineFile);

  // 12. The document and the frame.
  m_pDocument = std::make_unique<CQuorvinDoc>();
  auto* frame = new CMainFrame(m_pDocument.get());
  app.m_pMainWnd = frame;
  if (!frame->Create()) {
    delete frame;
    app.m_pMainWnd = nullptr;
    return false;
  }
  if (g_strCmdLineFile.empty()) m_pDocument->OnNewDocument();
  else m_pDocument->OnOpenDocument(g_strCmdLineFile);  // pending: opens through the tree later

  // 13. Show the frame and accept dropped files.
  frame->show();
  frame->raise();
  frame->activateWindow();
  if (CQuorvinViewBase* right = frame->GetRightView()) right->OnInitialUpdate();
  for (const QString& text : startMessages)
    QTimer::singleShot(0, frame, [text] { AfxMessageBox(text, QMessageBox::Information); });

  if (m_cmdLine.Scripted()) {
    m_pScript = std::make_unique<CScriptRunner>(m_cmdLine);
    m_pScript->Start();
  }
  return true;
}

int CQuorvinStartup::ExitInstance() {
  // A running conversion talks to the frame: stop it before the frame goes. The frame and
  // its views go with the end of the event loop, before the shared lists are released.
  g_bConvertCancel = 1;
  WaitForConversion();
  if (m_app.m_pMainWnd) {
    delete m_app.m_pMainWnd;
    m_app.m_pMainWnd = nullptr;
  }
  if (m_bFolderItemsCreated && g_folderItems) {
    g_folderItems->clear();
    g_folderItems.reset();
  }
  if (CProfile* profile = m_app.Profile()) {
    m_app.SaveSettings(*profile);
    profile->Flush();
  }
  if (m_pScript && m_pScript->Failed()) return 2;
  return m_app.m_nExitCode;
}

int CQuorvinStartup::Run() {
  if (!InitInstance()) {
    ExitInstance();
    return 1;
  }
  m_app.exec();
  return ExitInstance();
}
