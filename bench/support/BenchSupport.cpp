#include "BenchSupport.h"

#include <QDir>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/FolderItems.h"
#include "app/MessageBox.h"
#include "app/QuorvinApp.h"
#include "frame/MainFrame.h"
#include "platform/profile/Profile.h"

namespace bench {

BenchApp::BenchApp(char** argv) : m_home(QDir::tempPath() + "/quorvin-bench-home-XXXXXX") {
  const QByteArray h = m_home.path().toLocal8Bit();
  setenv("HOME", h.constData(), 1);
  setenv("XDG_CONFIG_HOME", (h + "/.config").constData(), 1);
  setenv("XDG_DATA_HOME", (h + "/.local/share").constData(), 1);
  setenv("XDG_CACHE_HOME", (h + "/.cache").constData(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  g_bUnattended = true;
  m_pApp = std::make_unique<CQuorvinApp>(m_argc, argv);
  CProfile defaults("quorvin-bench-defaults");
  m_pApp->LoadSettings(defaults);
  if (!g_folderItems) g_folderItems = std::make_unique<FolderItemList>();
}

BenchApp::~BenchApp() {
  if (g_folderItems) g_folderItems->clear();
}

BenchFrame::BenchFrame(int width, int height) {
  if (!g_folderItems) g_folderItems = std::make_unique<FolderItemList>();
  frame = new CMainFrame(&doc);
  AfxGetQuorvinApp()->m_pMainWnd = frame;
  frame->Create();
  frame->resize(width, height);
  frame->show();
  QCoreApplication::processEvents();
}

BenchFrame::~BenchFrame() {
  AfxGetQuorvinApp()->m_pMainWnd = nullptr;
  delete frame;
}

long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t n = std::char_traits<char>::length(field);
  while (std::getline(status, line))
    if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n);
  return 0;
}

}  // namespace bench
