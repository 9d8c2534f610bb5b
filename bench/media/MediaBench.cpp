// Media-view benchmark driver, run by bench/media/run.sh.
//
//   bench_media ticks FILE ZOOM [SECONDS]   plays FILE in the media view of a 1600 x 1000 main
//                                           frame (offscreen) at the zoom text ZOOM ("100%",
//                                           "X%"), runs a 20 ms timer meanwhile and reports
//                                           how many of its ticks came, the longest gap, and
//                                           how far the video got

#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/MessageBox.h"
#include "frame/MainFrame.h"
#include "frame/QuorvinCombo.h"
#include "media/MediaBar.h"
#include "media/MediaView.h"
#include "platform/mci/Mci.h"

namespace {

int Ticks(const std::string& path, const char* zoom, double seconds) {
  bench::BenchFrame f(1600, 1000);
  CQuorvinCombo* combo = f.frame->ZoomCombo();
  combo->setCurrentIndex(combo->findText(zoom));
  combo->setEditText(zoom);
  f.doc.OnOpenDocument(path);
  auto* view = dynamic_cast<CMediaView*>(f.frame->GetRightView());
  if (!view || view->Bar()->m_nState != CMediaBar::PLAYING) {
    std::fprintf(stderr, "could not play %s\n", path.c_str());
    return 1;
  }
  const int startPos = view->m_player.GetPosition();
  const int expected = static_cast<int>(seconds * 1000 / 20);
  int ticks = 0;
  qint64 longest = 0;
  QElapsedTimer clock, gap;
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++ticks;
    longest = std::max(longest, gap.restart());
  });
  clock.start();
  gap.start();
  timer.start(20);
  while (clock.elapsed() < seconds * 1000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  timer.stop();
  const int frames = view->m_player.GetPosition() - startPos;
  const double percent = 100.0 * ticks / expected;
  std::printf("%-5s ticks %d of %d (%.1f%%), longest gap %lld ms; video %dx%d shown %dx%d advanced %d frames in %.0f s (%.1f fps)\n",
              zoom, ticks, expected, percent, static_cast<long long>(longest), view->m_rcNatural.width(),
              view->m_rcNatural.height(), view->m_rcVideo.width(), view->m_rcVideo.height(), frames, seconds,
              frames / seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || std::string(argv[1]) != "ticks") {
    std::fprintf(stderr, "usage: bench_media ticks FILE ZOOM [SECONDS]\n");
    return 2;
  }
  bench::BenchApp app(argv);
  g_bUnattended = true;
  MciSetAudioOutput("null");
  return Ticks(argv[2], argv[3], argc > 4 ? std::atof(argv[4]) : 5.0);
}
