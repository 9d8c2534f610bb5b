// Folder-thumbnail benchmark driver, run by bench/thumbs/run.sh.
//
//   bench_thumbs make DIR     makes the thumbnail of every file in DIR the way a cell does
//   bench_thumbs folder DIR   shows DIR as a folder grid in a main frame (offscreen) and times
//                             the build, one paint, and the memory the cells take

#include <QApplication>
#include <QDir>
#include "BenchSupport.h"
#include <QElapsedTimer>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <vector>

#include "app/FileTypes.h"
#include "app/FolderItems.h"
#include "app/MessageBox.h"
#include "app/QuorvinApp.h"
#include "frame/MainFrame.h"
#include "platform/profile/Profile.h"
#include "text/QuorvinDoc.h"
#include "thumbs/FolderView.h"
#include "thumbs/ThumbnailItem.h"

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

long ResidentKiB() { return bench::StatusKiB("VmRSS:"); }

int MakeAll(const std::string& dir) {
  FillFolderItems(dir, QIcon());
  const CellColours colours = CellColours::FromSystem();
  QElapsedTimer t;
  t.start();
  int made = 0;
  for (auto& entry : *g_folderItems) {
    CThumbnailItem cell(nullptr, entry.get(), &colours);
    cell.MakeThumbnail();
    if (cell.m_pThumb && !cell.m_pThumb->IsEmpty()) ++made;
  }
  const double ms = t.nsecsElapsed() / 1e6;
  std::printf("make: %d files, %d thumbnails, %.1f ms (%.2f ms per file)\n", int(g_folderItems->size()), made, ms,
              g_folderItems->empty() ? 0.0 : ms / double(g_folderItems->size()));
  return made == int(g_folderItems->size()) ? 0 : 1;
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
  const double listMs = t.nsecsElapsed() / 1e6;
  const long before = ResidentKiB();
  t.restart();
  view->ShowFolder(dir);
  const double showMs = t.nsecsElapsed() / 1e6;
  const long after = ResidentKiB();
  const int made = view->MadeCount();

  t.restart();
  view->PaintGrid();
  const double paintTop = t.nsecsElapsed() / 1e6;
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
  t.restart();
  view->PaintGrid();
  const double paintMiddle = t.nsecsElapsed() / 1e6;
  t.restart();
  view->PaintGrid();
  const double paintAgain = t.nsecsElapsed() / 1e6;

  const size_t n = view->m_items.size();
  std::printf("folder: %zu entries listed in %.1f ms\n", n, listMs);
  std::printf("folder: ShowFolder %.1f ms (%d first-screen thumbnails made)\n", showMs, made);
  std::printf("folder: paint at top %.2f ms, first paint in the middle %.2f ms, again %.2f ms\n", paintTop, paintMiddle,
              paintAgain);
  std::printf("folder: memory %.0f bytes per cell (resident growth over the build; sizeof(CThumbnailItem) = %zu)\n",
              n ? (after - before) * 1024.0 / double(n) : 0.0, sizeof(CThumbnailItem));
  // The same paint over a folder of 100 entries: a paint costs the cells in sight only.
  g_folderItems->resize(std::min<size_t>(100, g_folderItems->size()));
  view->ShowFolder(dir);
  view->PaintGrid();
  t.restart();
  view->PaintGrid();
  std::printf("folder: the same paint with %zu entries %.2f ms\n", view->m_items.size(), t.nsecsElapsed() / 1e6);

  g_folderItems->clear();
  view->m_items.clear();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_thumbs make|folder DIR\n");
    return 2;
  }
  bench::BenchApp app(argv);

  const std::string mode = argv[1];
  const std::string dir = argv[2];
  if (mode == "make") return MakeAll(dir);
  if (mode == "folder") return ShowFolderTimed(dir);
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 2;
}
