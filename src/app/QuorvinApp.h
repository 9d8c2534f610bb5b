#pragma once
// The application object: start-up, shutdown, settings and the application's commands.

#include <QApplication>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "app/Settings.h"

class CMainFrame;
class CQuorvinDoc;
class CSplashWnd;
class CProfile;
class CScriptRunner;

// What the command line asked for.
struct CommandLine {
  std::string file;  // the file to start with
  struct Action {
    enum Kind { Geometry, Command, Key, Select, WaitMs, State, Screenshot } kind;
    std::string value;
  };
  std::vector<Action> actions;
  bool bHelp = false;
  bool bVersion = false;
  std::string error;  // a malformed option
  bool Scripted() const { return !actions.empty(); }
};
CommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string CommandLineHelp();

inline constexpr const char* QUORVIN_VERSION_TEXT = "Quorvin Version 1.3.0";

class CQuorvinApp : public QApplication, public QuorvinSettings {
  Q_OBJECT
public:
  CQuorvinApp(int& argc, char** argv);
  ~CQuorvinApp() override;

  // Start-up; false ends the program before the event loop.
  bool InitInstance();
  // Shutdown; returns the exit code.
  int ExitInstance();
  // Start-up, event loop, shutdown.
  int Run();

  // The application name, which names the profile file.
  std::string ApplicationName() const;
  CProfile* Profile() const { return m_pProfile.get(); }

  void DestroySplash();
  void OnAppAbout();

  // The application's commands (File -> Open, Print Setup, the recent files).
  void OnFileOpen();
  void OnFilePrintSetup();
  void OpenRecentFile(size_t index);

  // Opens a file as File -> Open does (through the document).
  bool OpenDocumentFile(const std::string& path);
  // Adds a loaded file to the recent-file list.
  void AddToRecentFileList(const std::string& path);

  // Quitting while a long loop pumps events is deferred until the loop has unwound.
  void RequestQuit();
  void RepostQuit();
  int m_nPumpDepth = 0;
  bool m_bQuitPending = false;

  CMainFrame* m_pMainWnd = nullptr;
  CSplashWnd* m_pSplashWnd = nullptr;
  CommandLine m_cmdLine;
  int m_nExitCode = 0;
  bool m_bKeepStoredSize = false;  // a scripted --geometry is not stored

private:
  std::unique_ptr<CProfile> m_pProfile;
  std::unique_ptr<CQuorvinDoc> m_pDocument;
  std::unique_ptr<CScriptRunner> m_pScript;
  bool m_bFolderItemsCreated = false;
};

CQuorvinApp* AfxGetQuorvinApp();
