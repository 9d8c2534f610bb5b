#pragma once
// Start-up and shutdown around the event loop: the settings, the document and the main
// frame, the scripted run; at the end the frame goes and the settings are written.

#include <memory>

#include "frame/ScriptRunner.h"

class CQuorvinApp;
class CQuorvinDoc;

class CQuorvinStartup {
public:
  CQuorvinStartup(CQuorvinApp& app, CommandLine cmdLine);
  ~CQuorvinStartup();

  // Start-up; false ends the program before the event loop.
  bool InitInstance();
  // Shutdown; returns the exit code.
  int ExitInstance();
  // Start-up, event loop, shutdown.
  int Run();

private:
  CQuorvinApp& m_app;
  CommandLine m_cmdLine;
  std::unique_ptr<CQuorvinDoc> m_pDocument;
  std::unique_ptr<CScriptRunner> m_pScript;
  bool m_bFolderItemsCreated = false;
};
