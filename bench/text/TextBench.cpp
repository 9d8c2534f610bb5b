// Text viewer benchmark driver, run by bench/text/run.sh.
//
//   bench_text open FILE    opens FILE in a main frame (offscreen) and times the open with
//                           the first paint, the memory it takes (the peak of the anonymous
//                           memory sampled while it runs), and a paint near the end
//   bench_text caret FILE   opens a file of one long line and times the scroll bar's far end,
//                           caret moves and clicks over it

#include <QApplication>
#include <QDir>
#include "BenchSupport.h"
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "app/FileTypes.h"
#include "app/FolderItems.h"
#include "app/MessageBox.h"
#include "app/QuorvinApp.h"
#include "frame/MainFrame.h"
#include "platform/codepage/Encoding.h"
#include "platform/profile/Profile.h"
#include "text/QuorvinDoc.h"
#include "text/QuorvinView.h"

namespace {

using bench::StatusKiB;

// The highest anonymous resident memory seen while it lives, sampled every millisecond.
class AnonPeak {
public:
  AnonPeak() : m_thread([this] {
    while (!m_stop.load()) {
      m_peak = std::max(m_peak.load(), StatusKiB("RssAnon:"));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }) {}
  ~AnonPeak() { Stop(); }
  long Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    m_peak = std::max(m_peak.load(), StatusKiB("RssAnon:"));
    return m_peak;
  }

private:
  std::atomic<bool> m_stop{false};
  std::atomic<long> m_peak{0};
  std::thread m_thread;
};

double Ms(QElapsedTimer& t) {
  const double ms = t.nsecsElapsed() / 1e6;
  t.restart();
  return ms;
}

struct Frame : bench::BenchFrame {
  Frame() : BenchFrame(1280, 900) {}
  CQuorvinView* View() const { return dynamic_cast<CQuorvinView*>(frame->GetRightView()); }
};

void Paint(CQuorvinView* view) { view->viewport()->repaint(); }

void Press(CQuorvinView* view, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent down(QEvent::KeyPress, key, mods);
  QApplication::sendEvent(view, &down);
  QKeyEvent up(QEvent::KeyRelease, key, mods);
  QApplication::sendEvent(view, &up);
  Paint(view);
}

int OpenTimed(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 1;
  Frame f;
  f.frame->SwitchView(VIEW_TEXT);  // the view kind in place, as after an earlier text file
  QCoreApplication::processEvents();
  const long rssBefore = StatusKiB("VmRSS:");
  const long anonBefore = StatusKiB("RssAnon:");
  AnonPeak anon;
  QElapsedTimer t;
  t.start();
  if (!f.doc.OnOpenDocument(path)) return 1;
  const double docMs = t.nsecsElapsed() / 1e6;
  CQuorvinView* view = f.View();
  if (!view) return 1;
  Paint(view);
  const double openMs = Ms(t);
  const long anonPeak = anon.Stop();
  std::printf("open: the document's open %.1f ms, the first paint %.1f ms\n", docMs, openMs - docMs);
  const long peak = StatusKiB("VmHWM:");
  const long rssAfter = StatusKiB("VmRSS:");
  const double mib = double(st.st_size) / (1024.0 * 1024.0);
  std::printf("open: %d lines, %.1f MiB, open and first paint %.1f ms\n", f.doc.m_nLineCount, mib, openMs);
  std::printf("open: resident before %.1f MiB, after %.1f MiB, peak %.1f MiB; growth over the open %.1f MiB (%.2f x the file)\n",
              rssBefore / 1024.0, rssAfter / 1024.0, peak / 1024.0, (peak - rssBefore) / 1024.0,
              (peak - rssBefore) / 1024.0 / mib);
  std::printf("open: peak of the whole process %.2f x the file\n", peak / 1024.0 / mib);
  std::printf("open: anonymous memory before %.1f MiB, peak %.1f MiB: growth %.1f MiB = %.3f x the file\n",
              anonBefore / 1024.0, anonPeak / 1024.0, (anonPeak - anonBefore) / 1024.0,
              (anonPeak - anonBefore) / 1024.0 / mib);
  std::printf("open: encoding %s, longest line %zu bytes\n", CodePage::IanaName(f.doc.m_nCodePage).c_str(),
              f.doc.m_arrLines.empty() ? size_t(0) : f.doc.m_arrLines[static_cast<size_t>(f.doc.m_nLongestLine)].size());

  // The same paint at the top and near the end: only the lines in sight are drawn.
  CTextModel& m = view->Model();
  double top = 0, bottom = 0;
  const int rounds = 20;
  for (int i = 0; i < rounds; ++i) {
    m.m_vert.SetOffset(0);
    t.restart();
    Paint(view);
    top += Ms(t);
  }
  const int target = std::max(0, f.doc.m_nLineCount - 10);
  for (int i = 0; i < rounds; ++i) {
    m.m_vert.SetOffset(target);
    t.restart();
    Paint(view);
    bottom += Ms(t);
  }
  std::printf("paint: at line 1 %.3f ms, at line %d %.3f ms (mean of %d)\n", top / rounds, m.FirstVisibleLine() + 1,
              bottom / rounds, rounds);
  return 0;
}

void SendKey(CQuorvinView* view, QEvent::Type type, int key, Qt::KeyboardModifiers mods) {
  QKeyEvent e(type, key, mods);
  QApplication::sendEvent(view, &e);
}

void Click(CQuorvinView* view, QPointF at) {
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &e);
  }
  Paint(view);
}

int CaretTimed(const std::string& path) {
  Frame f;
  QElapsedTimer t;
  t.start();
  if (!f.doc.OnOpenDocument(path)) return 1;
  CQuorvinView* view = f.View();
  if (!view) return 1;
  view->setFocus();
  Paint(view);
  std::printf("caret: line of %zu bytes opened and painted in %.1f ms\n",
              f.doc.m_arrLines.empty() ? size_t(0) : f.doc.m_arrLines[0].size(), Ms(t));
  auto timeKeys = [&](const char* what, int key, int count, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    double worst = 0, total = 0;
    for (int i = 0; i < count; ++i) {
      t.restart();
      Press(view, key, mods);
      const double ms = Ms(t);
      total += ms;
      worst = std::max(worst, ms);
    }
    std::printf("caret: %-34s mean %.3f ms, worst %.3f ms (%d presses, each with its repaint)\n", what, total / count,
                worst, count);
  };
  // The scroll bar's far end first, while only the start of the line is measured.
  t.restart();
  view->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  Paint(view);
  std::printf("caret: the scroll bar to its far end (first)   %.3f ms\n", Ms(t));
  timeKeys("Ctrl+Home (back to the start)", Qt::Key_Home, 1, Qt::ControlModifier);
  timeKeys("Right from the start", Qt::Key_Right, 500);
  // Shift held down, End, Shift let go: the line selected to its end.
  t.restart();
  SendKey(view, QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
  Press(view, Qt::Key_End, Qt::ShiftModifier);
  SendKey(view, QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
  Paint(view);
  std::printf("caret: Shift+End (to the line end)  %.3f ms (column %d)\n", Ms(t), view->Model().m_nCaretCol);
  timeKeys("Left at the end", Qt::Key_Left, 500);
  t.restart();
  Click(view, QPointF(view->Model().m_ptCaret.x() + 20, 5));
  std::printf("caret: click just right of the caret %.3f ms (column %d)\n", Ms(t), view->Model().m_nCaretCol);
  timeKeys("Ctrl+Home (back to the start)", Qt::Key_Home, 1, Qt::ControlModifier);
  t.restart();
  Click(view, QPointF(300, 5));
  std::printf("caret: click in the line %.3f ms (column %d)\n", Ms(t), view->Model().m_nCaretCol);

  // Shift+End again on the line opened afresh, nothing of it measured beyond the start.
  if (!f.doc.OnOpenDocument(path)) return 1;
  view = f.View();
  view->setFocus();
  Paint(view);
  t.restart();
  SendKey(view, QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
  Press(view, Qt::Key_End, Qt::ShiftModifier);
  SendKey(view, QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
  Paint(view);
  std::printf("caret: Shift+End on the line opened afresh %.3f ms (column %d)\n", Ms(t), view->Model().m_nCaretCol);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_text open|caret FILE\n");
    return 2;
  }
  bench::BenchApp app(argv);

  const std::string mode = argv[1];
  if (mode == "open") return OpenTimed(argv[2]);
  if (mode == "caret") return CaretTimed(argv[2]);
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 2;
}
