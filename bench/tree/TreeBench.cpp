// Explorer-tree benchmark driver, run by bench/tree/run.sh.
//
//   bench_tree DIR FILTER   expands DIR in the tree of a main frame (offscreen): listing,
//                           filter, order and insertion, timed; the memory per listed item;
//                           then the time of one "next file" step from the middle of DIR.
// FILTER is "all" ("*.*") or "media" (the program's default filter).

#include <QApplication>
#include <QDir>
#include "BenchSupport.h"
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/FileTypes.h"
#include "app/FolderItems.h"
#include "app/MessageBox.h"
#include "app/QuorvinApp.h"
#include "frame/MainFrame.h"
#include "platform/profile/Profile.h"
#include "resources/CommandIds.h"
#include "text/QuorvinDoc.h"
#include "tree/LeftView.h"

namespace {

long ResidentKiB() { return bench::StatusKiB("VmRSS:"); }

int ExpandTimed(const std::string& dir, const std::string& filter) {
  bench::BenchFrame bf(1280, 900);
  CMainFrame* frame = bf.frame;
  frame->m_strFilter = filter == "all" ? std::string(ALL_FILES_PATTERN) : BuildPatternList(0);
  CLeftView* tree = frame->GetLeftView();
  tree->Refresh();

  // Walk to the folder's parent so that only the folder itself is listed in the timing.
  const std::string parent = dir.substr(0, dir.rfind('/'));
  QTreeWidgetItem* parentItem = tree->FindPathItem(tree->topLevelItem(0), parent.empty() ? "/" : parent);
  if (!parentItem) return 1;
  tree->EnsureChildren(parentItem);
  QTreeWidgetItem* item = nullptr;
  for (int i = 0; i < parentItem->childCount() && !item; ++i)
    if (tree->GetItemPath(parentItem->child(i)) == dir) item = parentItem->child(i);
  if (!item) return 1;
  QCoreApplication::processEvents();

  const long before = ResidentKiB();
  QElapsedTimer t;
  t.start();
  tree->EnsureChildren(item);
  const double expandMs = t.nsecsElapsed() / 1e6;
  t.restart();
  QCoreApplication::processEvents();  // the first paint of the expanded folder
  const double paintMs = t.nsecsElapsed() / 1e6;
  const long after = ResidentKiB();
  const int n = item->childCount();

  std::printf("tree: %d entries listed (filter %s)\n", n, filter.c_str());
  std::printf("tree: expand %.1f ms (list, filter, order, insert), first paint %.1f ms\n", expandMs, paintMs);
  std::printf("tree: memory %.0f bytes per listed item (resident growth; sizeof(CShellTreeItem) = %zu)\n",
              n ? (after - before) * 1024.0 / n : 0.0, sizeof(CShellTreeItem));

  // Next file from the middle: the step a key press takes, with the frame's enable queries.
  int firstFile = 0;
  while (firstFile < n && !CLeftView::GetItemData(item->child(firstFile))->bViewable) ++firstFile;
  if (firstFile < n) {
    const int start = firstFile + (n - firstFile) / 2;
    tree->setCurrentItem(item->child(start));
    const int steps = std::min(200, n - start - 1);
    t.restart();
    for (int i = 0; i < steps; ++i) {
      frame->ExecuteCommand(ID_FILE_NEXT);
      QCoreApplication::processEvents();
    }
    const double stepMs = steps ? t.nsecsElapsed() / 1e6 / steps : 0.0;
    std::printf("tree: next file from the middle %.3f ms per step (%d steps, opening each file)\n", stepMs, steps);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_tree DIR all|media\n");
    return 2;
  }
  bench::BenchApp app(argv);
  return ExpandTimed(argv[1], argv[2]);
}
