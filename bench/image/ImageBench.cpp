// Picture-view benchmark driver, run by bench/image/run.sh.
//
//   bench_image open FILE [N]   opens FILE in the picture view of a main frame (offscreen) and
//                               paints it once, fitted to the window; best of N runs
//   bench_image pan FILE [N]    fitted, at "100%" and at "5000%": the cost of one pan step (offset moved,
//                               immediate draw) and of one full repaint, averaged over N
//   bench_image peak FILE ZOOM  opens FILE once at the zoom ("X%", "100%") and paints it; prints
//                               the time, what the status bar says and the process's peak memory

#include "BenchSupport.h"
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/FileTypes.h"
#include "app/FolderItems.h"
#include "app/MessageBox.h"
#include "app/QuorvinApp.h"
#include "frame/MainFrame.h"
#include "frame/QuorvinCombo.h"
#include "image/PictureView.h"
#include "text/QuorvinDoc.h"

namespace {

struct Frame : bench::BenchFrame {
  Frame() : BenchFrame(1600, 1000) {}
  void Zoom(const char* text) {
    CQuorvinCombo* combo = frame->ZoomCombo();
    combo->setCurrentIndex(combo->findText(text));
    frame->RedrawRightView(VIEW_IMAGE);
  }
  CPictureView* View() { return dynamic_cast<CPictureView*>(frame->GetRightView()); }
};

double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

int Open(const std::string& path, int runs) {
  Frame f;
  f.Zoom("X%");
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    f.doc.m_strMediaPath.clear();
    if (CPictureView* v = f.View()) v->m_strPath.clear();  // a fresh load every run
    QElapsedTimer t;
    t.start();
    f.doc.OnOpenDocument(path);
    CPictureView* view = f.View();
    if (!view || !view->Image() || view->Image()->IsEmpty()) {
      std::fprintf(stderr, "could not open %s\n", path.c_str());
      return 1;
    }
    view->viewport()->repaint();
    best = std::min(best, Ms(t));
  }
  CPictureView* view = f.View();
  std::printf("open and first paint: %.1f ms (best of %d; %dx%d shown %dx%d)\n", best, runs, view->Image()->Width(),
              view->Image()->Height(), view->m_sizeDisplay.width(), view->m_sizeDisplay.height());
  return 0;
}

int Pan(const std::string& path, int steps) {
  Frame f;
  f.doc.OnOpenDocument(path);
  CPictureView* view = f.View();
  if (!view || !view->Image() || view->Image()->IsEmpty()) return 1;
  for (const char* zoom : {"X%", "100%", "5000%"}) {
    f.Zoom(zoom);
    view->viewport()->repaint();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < steps; ++i) {
      view->m_ptOffset += QPoint(i % 2 ? 7 : -7, i % 2 ? 5 : -5);
      view->viewport()->repaint();
    }
    const double pan = Ms(t) / steps;
    t.restart();
    for (int i = 0; i < steps; ++i) view->viewport()->repaint();
    const double paint = Ms(t) / steps;
    std::printf("%-6s pan step %.2f ms   repaint %.2f ms   (client %dx%d, display %dx%d)\n", zoom, pan, paint,
                view->viewport()->width(), view->viewport()->height(), view->m_sizeDisplay.width(),
                view->m_sizeDisplay.height());
  }
  return 0;
}

int Peak(const std::string& path, const char* zoom) {
  Frame f;
  f.Zoom(zoom);
  const long before = bench::StatusKiB("VmHWM:");
  QElapsedTimer t;
  t.start();
  f.doc.OnOpenDocument(path);
  CPictureView* view = f.View();
  if (view) view->viewport()->repaint();
  const double ms = Ms(t);
  std::printf("%s at %s: %.0f ms, status \"%s\", peak memory %ld MiB (%ld MiB before opening)\n", path.c_str(), zoom,
              ms, f.frame->GetStatusText(1).c_str(), bench::StatusKiB("VmHWM:") / 1024, before / 1024);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_image open|pan FILE [N], bench_image peak FILE ZOOM\n");
    return 2;
  }
  bench::BenchApp app(argv);
  const std::string mode = argv[1], path = argv[2];
  const int n = argc > 3 && mode != "peak" ? std::atoi(argv[3]) : (mode == "open" ? 5 : 50);
  if (mode == "open") return Open(path, n);
  if (mode == "pan") return Pan(path, n);
  if (mode == "peak") return Peak(path, argc > 3 ? argv[3] : "100%");
  return 2;
}
