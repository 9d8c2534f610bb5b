// Folder-thumbnail benchmark driver, run by bench/thumbs/run.sh.
//
//   bench_thumbs pool DIR      every file's thumbnail made by the thumbnail threads, as the
//                              grid asks for them, without the thumbnail cache
//   bench_thumbs limits DIR    what the files cost at least: a 1/8-scale JPEG decode of each on
//                              one thread and on every core, and reading the EXIF previews alone
//   bench_thumbs folder DIR    DIR shown as a folder grid in a main frame (offscreen): the build,
//                              the time until every cell near the view has its thumbnail, the
//                              same on a second visit (from the cache), a paint, memory per cell
//   bench_thumbs browse DIR    a large folder shown and scrolled to its middle and its end, with
//                              the peak memory

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "app/FileTypes.h"
#include "app/FolderItems.h"
#include "frame/MainFrame.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/JpegCodec.h"
#include "thumbs/FolderView.h"
#include "thumbs/ThumbnailPool.h"

namespace {

std::vector<std::string> ListNames(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> ListPaths(const std::string& dir) {
  std::vector<std::string> paths;
  for (const std::string& name : ListNames(dir)) paths.push_back(dir + "/" + name);
  return paths;
}

void FillFolderItems(const std::string& dir, const QIcon& icon) {
  g_folderItems->clear();
  for (const std::string& name : ListNames(dir)) {
    auto item = std::make_unique<FolderItem>();
    item->szPath = dir + "/" + name;
    item->szName = name;
    item->hIcon = icon;
    g_folderItems->push_back(std::move(item));
  }
}

double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Runs events until the thumbnail threads are idle and the view has taken their results.
void Settle(int timeoutMs = 600000) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (CThumbnailPool::Instance().Busy() == 0) break;
    QThread::usleep(200);
  }
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool ReadPrefix(const std::string& path, std::string& out, size_t bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.resize(bytes);
  const ssize_t n = ::pread(fd, out.data(), bytes, 0);
  ::close(fd);
  out.resize(n > 0 ? size_t(n) : 0);
  return n > 0;
}

// A thread per core, each taking the next file.
template <typename Work>
void OnEveryCore(size_t count, Work work) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
    threads.emplace_back([&] {
      for (size_t j; (j = next++) < count;) work(j);
    });
  for (std::thread& t : threads) t.join();
}

int PoolAll(const std::string& dir) {
  const std::vector<std::string> paths = ListPaths(dir);
  QObject receiver;
  std::atomic<int> made{0};
  auto sink = std::make_shared<CThumbnailSink>(&receiver, [] {});
  std::vector<CThumbnailPool::Want> wants;
  for (size_t i = 0; i < paths.size(); ++i) {
    ThumbnailRequest r;
    r.path = paths[i];
    r.kind = GetFileKind(paths[i]);
    r.useCache = false;
    wants.push_back({int(i), int(i), r});
  }
  QElapsedTimer t;
  t.start();
  CThumbnailPool& pool = CThumbnailPool::Instance();
  pool.Schedule(sink, 1, std::move(wants));
  while (pool.Busy() > 0) QThread::usleep(200);
  for (const ThumbnailDelivery& d : sink->Take()) made += d.result.picture.isNull() ? 0 : 1;
  const double ms = Ms(t);
  std::printf("pool: %zu files, %d thumbnails, %.1f ms on %d threads (%.2f ms per file)\n", paths.size(), made.load(), ms,
              pool.Threads(), paths.empty() ? 0.0 : ms / double(paths.size()));
  return made == int(paths.size()) ? 0 : 1;
}

int Limits(const std::string& dir) {
  const std::vector<std::string> paths = ListPaths(dir);
  auto decode = [&](size_t i) {
    std::string bytes;
    if (!Imaging::ReadFileBytes(paths[i], bytes)) return;
    volatile int w = Imaging::DecodeJpeg(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 128, 96).width();
    (void)w;
  };
  QElapsedTimer t;
  t.start();
  for (size_t i = 0; i < paths.size(); ++i) decode(i);
  const double one = Ms(t);
  t.restart();
  OnEveryCore(paths.size(), decode);
  const double every = Ms(t);

  std::atomic<int> previews{0};
  auto preview = [&](size_t i) {
    std::string bytes;
    size_t off = 0, len = 0;
    if (!ReadPrefix(paths[i], bytes, 64 * 1024)) return;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (!Imaging::FindExifThumbnail(data, bytes.size(), off, len)) return;
    if (!Imaging::DecodeJpeg(data + off, len).isNull()) ++previews;
  };
  t.restart();
  for (size_t i = 0; i < paths.size(); ++i) preview(i);
  const double previewOne = Ms(t);
  t.restart();
  OnEveryCore(paths.size(), preview);
  const double previewEvery = Ms(t);
  std::printf("limits: %zu files; 1/8-scale decode %.1f ms on one thread, %.1f ms on %u threads\n", paths.size(), one,
              every, std::max(1u, std::thread::hardware_concurrency()));
  std::printf("limits: %d EXIF previews read alone %.1f ms on one thread, %.1f ms on every core\n", previews.load() / 2,
              previewOne, previewEvery);
  return 0;
}

// Shows the folder and waits until every cell the grid wants has its thumbnail.
double ShowAndSettle(CFolderView* view, const std::string& dir, double* returnedMs) {
  QElapsedTimer t;
  t.start();
  view->ShowFolder(dir);
  if (returnedMs) *returnedMs = Ms(t);
  Settle();
  return Ms(t);
}

int CachedCount(const CFolderView* view) {
  int cached = 0;
  for (const auto& item : view->m_items) cached += item->IsCached() ? 1 : 0;
  return cached;
}

int ShowFolderTimed(const std::string& dir) {
  bench::BenchFrame bf(1280, 900);
  CMainFrame* frame = bf.frame;
  if (frame->ViewKind() != VIEW_FOLDER) frame->SwitchView(VIEW_FOLDER);
  auto* view = dynamic_cast<CFolderView*>(frame->GetRightView());
  if (!view) return 1;

  const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
  QElapsedTimer t;
  t.start();
  FillFolderItems(dir, icon);
  const double listMs = Ms(t);
  const long before = bench::StatusKiB("VmRSS:");
  double returned = 0;
  const double first = ShowAndSettle(view, dir, &returned);
  const long after = bench::StatusKiB("VmRSS:");
  const size_t n = view->m_items.size();
  const int made = view->MadeCount();
  std::printf("folder: %zu entries listed in %.1f ms\n", n, listMs);
  std::printf("folder: ShowFolder returned after %.1f ms; %d cells made after %.1f ms (first visit)\n", returned, made,
              first);
  const double second = ShowAndSettle(view, dir, &returned);
  std::printf("folder: second visit: ShowFolder returned after %.1f ms; %d cells made after %.1f ms, %d from the cache\n",
              returned, view->MadeCount(), second, CachedCount(view));

  t.restart();
  view->PaintGrid();
  const double paintTop = Ms(t);
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
  t.restart();
  view->PaintGrid();
  const double paintMiddle = Ms(t);
  std::printf("folder: paint at the top %.2f ms, first paint in the middle %.2f ms\n", paintTop, paintMiddle);
  std::printf("folder: memory %.0f bytes per cell (resident growth over the first visit; sizeof(CThumbnailItem) = %zu)\n",
              n ? (after - before) * 1024.0 / double(n) : 0.0, sizeof(CThumbnailItem));
  g_folderItems->clear();
  view->m_items.clear();
  return 0;
}

int Browse(const std::string& dir) {
  bench::BenchFrame bf(1280, 900);
  CMainFrame* frame = bf.frame;
  if (frame->ViewKind() != VIEW_FOLDER) frame->SwitchView(VIEW_FOLDER);
  auto* view = dynamic_cast<CFolderView*>(frame->GetRightView());
  if (!view) return 1;
  FillFolderItems(dir, QApplication::style()->standardIcon(QStyle::SP_FileIcon));
  double returned = 0;
  const double first = ShowAndSettle(view, dir, &returned);
  std::printf("browse: %zu entries; ShowFolder returned after %.1f ms, the cells near the view made after %.1f ms\n",
              view->m_items.size(), returned, first);
  for (const char* where : {"middle", "end"}) {
    QScrollBar* v = view->verticalScrollBar();
    QElapsedTimer t;
    t.start();
    v->setValue(std::strcmp(where, "end") == 0 ? v->maximum() : v->maximum() / 2);
    Settle();
    std::printf("browse: scrolled to the %s, its cells made after %.1f ms; %d made in all\n", where, Ms(t),
                view->MadeCount());
  }
  std::printf("browse: peak resident memory %.1f MB\n", bench::StatusKiB("VmHWM:") / 1024.0);
  g_folderItems->clear();
  view->m_items.clear();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_thumbs pool|limits|folder|browse DIR\n");
    return 2;
  }
  bench::BenchApp app(argv);
  const std::string mode = argv[1];
  const std::string dir = argv[2];
  if (mode == "pool") return PoolAll(dir);
  if (mode == "limits") return Limits(dir);
  if (mode == "folder") return ShowFolderTimed(dir);
  if (mode == "browse") return Browse(dir);
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 2;
}
