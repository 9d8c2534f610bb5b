#pragma once
// The application object: the settings, the language, the splash and the About box.

#include <QApplication>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "app/Settings.h"

class QMainWindow;

class CSplashWnd;
class CProfile;

inline constexpr const char* QUORVIN_VERSION_TEXT = "Quorvin Version 1.3.0";

class CQuorvinApp : public QApplication, public QuorvinSettings {
  Q_OBJECT
public:
  CQuorvinApp(int& argc, char** argv);
  ~CQuorvinApp() override;

  // The application name, which names the profile file.
  std::string ApplicationName() const;
  CProfile* Profile() const { return m_pProfile.get(); }
  // Opens the settings file of the application name.
  void OpenProfile();

  void DestroySplash();
  void OnAppAbout();

  void OnFilePrintSetup();

  // Adds a loaded file to the recent-file list.
  void AddToRecentFileList(const std::string& path);

  // Quitting while a long loop pumps events is deferred until the loop has unwound.
  void RequestQuit();
  void RepostQuit();
  int m_nPumpDepth = 0;
  bool m_bQuitPending = false;

  QMainWindow* m_pMainWnd = nullptr;
  CSplashWnd* m_pSplashWnd = nullptr;
  int m_nExitCode = 0;
  bool m_bKeepStoredSize = false;  // a scripted --geometry is not stored

private:
  std::unique_ptr<CProfile> m_pProfile;
};

CQuorvinApp* AfxGetQuorvinApp();
