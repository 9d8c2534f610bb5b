#pragma once
// What every benchmark driver starts with: a throw-away home (so a run never touches the
// user's settings) and the application object with the settings a first start loads.

#include <QTemporaryDir>
#include <memory>

#include "text/QuorvinDoc.h"

class CQuorvinApp;
class CMainFrame;

namespace bench {

class BenchApp {
public:
  explicit BenchApp(char** argv);
  ~BenchApp();
  CQuorvinApp& App() { return *m_pApp; }

private:
  QTemporaryDir m_home;
  int m_argc = 1;
  std::unique_ptr<CQuorvinApp> m_pApp;
};

// A main frame with its document, shown offscreen at the given size, as start-up makes it.
struct BenchFrame {
  BenchFrame(int width, int height);
  ~BenchFrame();
  CQuorvinDoc doc;
  CMainFrame* frame = nullptr;
};

// A field of /proc/self/status ("VmRSS:", "VmHWM:") in KiB; 0 when it cannot be read.
long StatusKiB(const char* field);

}  // namespace bench
