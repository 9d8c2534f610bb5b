// The folder view driven offscreen in a real main frame: building, lazy making, hover,
// status panes, clicks, commands, the wheel and bad entries.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QStyle>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QThread>
#include <QWheelEvent>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "TestSupport.h"
#include "app/FileTypes.h"
#include "app/FolderItems.h"
#include "app/PathServices.h"
#include "app/QuorvinApp.h"
#include "frame/ExplorerSplitter.h"
#include "frame/MainFrame.h"
#include "frame/ProgressBar.h"
#include "resources/CommandIds.h"
#include "text/QuorvinDoc.h"
#include "thumbs/FolderView.h"
#include "thumbs/ThumbnailGrid.h"
#include "thumbs/ThumbnailPool.h"
#include "tree/LeftView.h"

namespace {

QIcon FolderIcon() {
  QPixmap pm(32, 32);
  pm.fill(QColor(220, 180, 60));
  return QIcon(pm);
}

// A picture of one colour encoded in the format.
std::string Encoded(int w, int h, QColor colour, const char* format) {
  return test::EncodedPicture(w, h, colour, format);
}
std::string Jpeg(int w, int h, QColor colour = QColor(40, 120, 200)) { return Encoded(w, h, colour, "JPEG"); }
std::string Png(int w, int h, QColor colour) { return Encoded(w, h, colour, "PNG"); }

class FolderViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_frame = std::make_unique<test::FrameFixture>();
    Frame()->resize(900, 700);
    test::ProcessEvents(20);
    if (Frame()->ViewKind() != VIEW_FOLDER) Frame()->SwitchView(VIEW_FOLDER);
    test::ProcessEvents();
  }
  void TearDown() override {
    g_folderItems->clear();
    m_frame.reset();
  }

  CMainFrame* Frame() const { return m_frame->Frame(); }
  CFolderView* View() const { return dynamic_cast<CFolderView*>(Frame()->GetRightView()); }

  // Makes g_folderItems list the given paths (names are the file names), as the tree does.
  void List(const std::vector<std::string>& paths, bool withIcons = true) {
    g_folderItems->clear();
    for (const std::string& p : paths) {
      auto item = std::make_unique<FolderItem>();
      item->szPath = p;
      item->szName = GetFileNameOfPath(p);
      if (withIcons) item->hIcon = FolderIcon();
      g_folderItems->push_back(std::move(item));
    }
  }

  void Show() {
    View()->ShowFolder(m_dir.Path());
    Settle();
  }
  // Runs events until the thumbnail threads have delivered all they were asked for.
  static void Settle() {
    QElapsedTimer t;
    t.start();
    do {
      test::ProcessEvents();
      QThread::msleep(1);
    } while (CThumbnailPool::Instance().Busy() > 0 && t.elapsed() < 20000);
    test::ProcessEvents();
  }

  void MoveTo(QPoint p) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), View()->viewport()->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(View()->viewport(), &e);
  }
  void Click(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF g = View()->viewport()->mapToGlobal(QPointF(p));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), g, button, button, Qt::NoModifier);
    QApplication::sendEvent(View()->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), g, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(View()->viewport(), &release);
  }
  void Wheel(int delta) {
    const QPointF p(50, 50);
    QWheelEvent e(p, View()->viewport()->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(View()->viewport(), &e);
    test::ProcessEvents();
  }
  // Centre of cell i in client coordinates at the current scroll position.
  QPoint CellCentre(int i) const {
    return GridCellRect(i, View()->m_nColumns, View()->ScrollPosition()).center();
  }
  QImage Grab() const { return View()->viewport()->grab().toImage(); }

  test::TempDir m_dir;
  std::unique_ptr<test::FrameFixture> m_frame;
};

TEST_F(FolderViewTest, EmptyFolderShowsAnEmptyGridAndStillSetsTheTitle) {
  List({});
  Show();
  EXPECT_TRUE(View()->m_items.empty());
  EXPECT_EQ(View()->m_strFolder, m_dir.Path());
  EXPECT_EQ(Frame()->GetDocument()->GetShownPath(), m_dir.Path());
  EXPECT_EQ(Frame()->windowTitle().toStdString(), "Quorvin - " + m_dir.Path());
  EXPECT_TRUE(Frame()->isEnabled());
  EXPECT_EQ(Frame()->GetStatusText(0), " ");  // the progress display is gone
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(View()->m_nHot, -1);
  const QImage shot = Grab();
  EXPECT_EQ(shot.pixelColor(10, 10), QColor(168, 168, 168));
}

TEST_F(FolderViewTest, FirstScreenArrivesWithProgressWhileTheFrameStaysUsable) {
  std::vector<std::string> paths;
  for (int i = 0; i < 3; ++i) paths.push_back(m_dir.Write("p" + std::to_string(i) + ".jpg", Jpeg(800, 600)));
  paths.push_back(m_dir.Write("notes.txt", "x"));
  List(paths);
  View()->ShowFolder(m_dir.Path());
  // The cells are there at once; the pictures are on their way; nothing waits for them.
  EXPECT_TRUE(Frame()->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  ASSERT_EQ(View()->m_items.size(), 4u);
  EXPECT_TRUE(View()->m_items[3]->HasThumbnail());  // a shell icon needs no thread
  auto* bar = Frame()->MessageBar()->findChild<CProgressBar*>();
  if (View()->MadeCount() < 4) {
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->maximum(), 3);
    EXPECT_NE(Frame()->GetStatusText(0).find("% complete"), std::string::npos);
  }
  Settle();
  EXPECT_EQ(View()->MadeCount(), 4);
  EXPECT_EQ(Frame()->GetStatusText(0), " ");
  bar = Frame()->MessageBar()->findChild<CProgressBar*>();
  EXPECT_TRUE(!bar || !bar->isVisible());
  EXPECT_EQ(Frame()->windowTitle().toStdString(), "Quorvin - " + m_dir.Path());
}

TEST_F(FolderViewTest, ABuildInterruptedByAnotherFolderOrAnotherViewUnwindsCleanly) {
  std::vector<std::string> first, second;
  for (int i = 0; i < 30; ++i) first.push_back(m_dir.Write("a" + std::to_string(i) + ".txt", "a"));
  for (int i = 0; i < 4; ++i) second.push_back(m_dir.Write("sub/b" + std::to_string(i) + ".txt", "b"));

  // The tree lists another folder while the first one is still being built.
  List(first);
  QTimer::singleShot(0, [&] {
    List(second);
    View()->ShowFolder(m_dir.File("sub"));
  });
  View()->ShowFolder(m_dir.Path());
  test::ProcessEvents();
  EXPECT_EQ(View()->m_strFolder, m_dir.File("sub"));
  EXPECT_EQ(View()->m_items.size(), 4u);
  EXPECT_TRUE(Frame()->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // The right pane switches to another kind of view in the middle of a build.
  List(first);
  QTimer::singleShot(0, [&] { Frame()->SwitchView(VIEW_TEXT); });
  View()->ShowFolder(m_dir.Path());
  test::ProcessEvents();
  EXPECT_EQ(Frame()->ViewKind(), VIEW_TEXT);
  EXPECT_TRUE(Frame()->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FolderViewTest, ThumbnailsByKindWithTheirDescriptions) {
  QImage ico(48, 48, QImage::Format_ARGB32);
  ico.fill(QColor(200, 30, 30));
  const std::string icoPath = m_dir.File("dot.ico");
  ASSERT_TRUE(ico.save(QString::fromStdString(icoPath), "ICO"));
  struct Row {
    std::string path;
    QSize thumb;
    std::string info;
    bool described;
  };
  const Row rows[] = {
      {m_dir.Write("photo.jpg", Jpeg(640, 480)), {100, 75}, "640x480x24b", true},
      {m_dir.Write("tall.png", Png(75, 100, Qt::green)), {56, 75}, "75x100x24b", true},
      {m_dir.Write("broken.jpg", "\xff\xd8\xff\xe0 not really a jpeg"), {0, 0}, "0x0x0b", true},
      {m_dir.Write("empty.png", ""), {0, 0}, "0x0x0b", true},
      {m_dir.MakeDir("sub folder"), {32, 32}, "", false},
      {m_dir.MakeDir("looks like.jpg"), {32, 32}, "", false},  // a folder, whatever its name
      {m_dir.Write("notes.txt", "hello"), {32, 32}, "", false},
      {icoPath, {48, 48}, "48x48x32b", false},
      {m_dir.Write("refused.ico", std::string("\0\0\2\0\1\0", 6)), {0, 0}, "0x0x0b", false},
      {m_dir.Write("arrow.cur", std::string("\0\0\2\0\1\0", 6)), {32, 32}, "32x32x32b", false},  // the shell's icon
  };
  std::vector<std::string> paths;
  for (const Row& r : rows) paths.push_back(r.path);
  List(paths);
  Show();
  ASSERT_EQ(View()->m_items.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    CThumbnailItem& item = *View()->m_items[i];
    item.MakeThumbnail();
    ASSERT_TRUE(item.m_pThumb) << rows[i].path;
    EXPECT_EQ(QSize(item.m_pThumb->Width(), item.m_pThumb->Height()), rows[i].thumb) << rows[i].path;
    EXPECT_EQ(item.m_strInfo, rows[i].info) << rows[i].path;
    EXPECT_EQ(item.ShowsDescription(), rows[i].described) << rows[i].path;
  }
}

TEST_F(FolderViewTest, EntryWithoutAnIconGetsAnEmptyThumbnailMadeOnce) {
  List({m_dir.MakeDir("bare")}, false);
  Show();
  CThumbnailItem& item = *View()->m_items[0];
  item.MakeThumbnail();
  ASSERT_TRUE(item.m_pThumb);
  EXPECT_TRUE(item.m_pThumb->IsEmpty());
  const Imaging::CImage* first = item.m_pThumb.get();
  item.MakeThumbnail();
  View()->PaintGrid();
  EXPECT_EQ(item.m_pThumb.get(), first);
}

TEST_F(FolderViewTest, CellsNearTheViewAreMadeFarOnesWhenScrolledTo) {
  std::vector<std::string> paths;
  for (int i = 0; i < 400; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "img%03d.png", i);
    paths.push_back(m_dir.Write(name, Png(20, 15, QColor(i % 250, 100, 150))));
  }
  List(paths);
  Show();
  CFolderView* v = View();
  const int e = FirstScreenCount(v->viewport()->size());
  ASSERT_GT(e, 0);
  ASSERT_LT(4 * e, 400);
  // The first screen and the screens just below it are made; the far end is not.
  for (int i = 0; i < e; ++i) EXPECT_TRUE(v->m_items[static_cast<size_t>(i)]->HasThumbnail()) << i;
  EXPECT_GT(v->MadeCount(), e);
  EXPECT_FALSE(v->m_items[399]->HasThumbnail());

  const Imaging::CImage* firstThumb = v->m_items[0]->m_pThumb.get();
  v->verticalScrollBar()->setValue(v->verticalScrollBar()->maximum());
  Settle();
  EXPECT_TRUE(v->m_items[399]->HasThumbnail());
  const int madeAtBottom = v->MadeCount();
  EXPECT_LT(madeAtBottom, 400);  // the middle was never near the view

  v->verticalScrollBar()->setValue(0);
  Settle();
  EXPECT_EQ(v->MadeCount(), madeAtBottom);
  EXPECT_EQ(v->m_items[0]->m_pThumb.get(), firstThumb);
}

TEST_F(FolderViewTest, ScrollSizesFollowTheGrid) {
  std::vector<std::string> paths;
  for (int i = 0; i < 40; ++i) paths.push_back(m_dir.Write("t" + std::to_string(i) + ".txt", "x"));
  List(paths);
  Show();
  CFolderView* v = View();
  const QSize client = v->viewport()->size();
  const int c = client.width() / 114;
  ASSERT_EQ(v->m_nColumns, c);
  EXPECT_EQ(v->verticalScrollBar()->maximum(), std::max(0, (40 / c + 1) * 119 - client.height()));
  EXPECT_EQ(v->verticalScrollBar()->singleStep(), 10);
  EXPECT_EQ(v->verticalScrollBar()->pageStep(), client.height());
  EXPECT_EQ(v->horizontalScrollBar()->maximum(), 0);
}

TEST_F(FolderViewTest, HoverMovesTheHighlightAndFillsTheStatusPanes) {
  List({m_dir.Write("a.txt", "a"), m_dir.Write("b.txt", "b"), m_dir.Write("c.txt", "c"),
        m_dir.Write("d.jpg", Jpeg(640, 480)), m_dir.Write("e.png", Png(320, 240, Qt::red))});
  Show();
  CFolderView* v = View();
  ASSERT_GE(v->m_nColumns, 5);

  MoveTo(CellCentre(3));
  EXPECT_EQ(v->m_nHot, 3);
  EXPECT_EQ(v->m_items[3]->m_nState, CThumbnailItem::STATE_HOT);
  EXPECT_EQ(Frame()->GetStatusText(0), BuildFileInfoText(m_dir.File("d.jpg")).text);
  EXPECT_EQ(Frame()->GetStatusText(1), "640x480x24b");
  EXPECT_EQ(Frame()->GetStatusText(2), "jpg");
  EXPECT_EQ(v->viewport()->cursor().shape(), Qt::PointingHandCursor);

  MoveTo(CellCentre(4));
  EXPECT_EQ(v->m_nHot, 4);
  EXPECT_EQ(v->m_items[3]->m_nState, CThumbnailItem::STATE_NO_LONGER_HOT);
  EXPECT_EQ(v->m_items[4]->m_nState, CThumbnailItem::STATE_HOT);
  EXPECT_EQ(Frame()->GetStatusText(1), "320x240x24b");
  EXPECT_EQ(Frame()->GetStatusText(2), "png");

  const QImage shot = Grab();
  const QRect c3 = GridCellRect(3, v->m_nColumns, v->ScrollPosition());
  const QRect c4 = GridCellRect(4, v->m_nColumns, v->ScrollPosition());
  const QColor face = QApplication::palette().color(QPalette::Active, QPalette::Button);
  const QColor light = QApplication::palette().color(QPalette::Active, QPalette::Light);
  // Interior (left of the picture area) and caption band (below the text).
  EXPECT_EQ(shot.pixelColor(c3.x() + 4, c3.y() + 50), QColor(168, 168, 168));
  EXPECT_EQ(shot.pixelColor(c3.x() + 4, c3.y() + 114), light);
  EXPECT_EQ(shot.pixelColor(c4.x() + 4, c4.y() + 50), face);
  EXPECT_EQ(shot.pixelColor(c4.x() + 4, c4.y() + 114), QColor(128, 128, 128));
  // The cell frame: light top-left, black bottom-right.
  EXPECT_EQ(shot.pixelColor(c4.x() + 2, c4.y() + 2), light);
  EXPECT_EQ(shot.pixelColor(c4.x() + 111, c4.y() + 116), QColor(0, 0, 0));
  // A cell never hovered shows the background through its interior.
  const QRect c0 = GridCellRect(0, v->m_nColumns, v->ScrollPosition());
  EXPECT_EQ(shot.pixelColor(c0.x() + 4, c0.y() + 50), QColor(168, 168, 168));

  // Off the grid: nothing is hot, the arrow comes back.
  MoveTo(QPoint(v->m_nColumns * 114 + 1, 5));
  EXPECT_EQ(v->m_nHot, -1);
  EXPECT_EQ(v->m_items[4]->m_nState, CThumbnailItem::STATE_NO_LONGER_HOT);
  EXPECT_EQ(v->viewport()->cursor().shape(), Qt::ArrowCursor);

  QJsonObject state;
  v->ContributeState(state);
  const QJsonObject folder = state["folder"].toObject();
  EXPECT_EQ(folder["path"].toString().toStdString(), m_dir.Path());
  EXPECT_EQ(folder["cells"].toInt(), 5);
  EXPECT_EQ(folder["columns"].toInt(), v->m_nColumns);
  EXPECT_EQ(folder["hot"].toInt(), -1);
  EXPECT_EQ(folder["made"].toInt(), 5);
}

TEST_F(FolderViewTest, PicturesArePlacedAndFramedByKind) {
  List({m_dir.Write("wide.jpg", Jpeg(640, 480, QColor(0, 0, 255))), m_dir.MakeDir("sub")});
  Show();
  CFolderView* v = View();
  const QImage shot = Grab();
  const QRect c0 = GridCellRect(0, v->m_nColumns, v->ScrollPosition());
  const QRect c1 = GridCellRect(1, v->m_nColumns, v->ScrollPosition());
  // 100 x 75 at (x + 7, y + 9), framed sunken: black above and left.
  const QColor inside = shot.pixelColor(c0.x() + 7, c0.y() + 9);
  EXPECT_LT(inside.red(), 40);
  EXPECT_GT(inside.blue(), 200);
  EXPECT_EQ(shot.pixelColor(c0.x() + 6, c0.y() + 30), QColor(0, 0, 0));
  EXPECT_EQ(shot.pixelColor(c0.x() + 50, c0.y() + 8), QColor(0, 0, 0));
  // 32 x 32 folder icon at (x + 41, y + 30), without a frame.
  EXPECT_EQ(shot.pixelColor(c1.x() + 41, c1.y() + 30), QColor(220, 180, 60));
  EXPECT_EQ(shot.pixelColor(c1.x() + 72, c1.y() + 61), QColor(220, 180, 60));
  EXPECT_EQ(shot.pixelColor(c1.x() + 40, c1.y() + 40), QColor(168, 168, 168));
  EXPECT_EQ(shot.pixelColor(c1.x() + 73, c1.y() + 40), QColor(168, 168, 168));
}

TEST_F(FolderViewTest, CaptionFontIsAboutThirteenPixelsALine) {
  const int h = QFontMetrics(View()->CaptionFont()).height();
  EXPECT_GE(h, 12);
  EXPECT_LE(h, 14);
}

TEST_F(FolderViewTest, ClickSelectsTheEntryInTheTreeOnlyWhileTheTreeIsShown) {
  m_dir.MakeDir("inner");
  m_dir.Write("inner/a.txt", "a");
  m_dir.Write("b.txt", "b");
  // The tree lists the folder and hands it to the view, as when the user picks it.
  ASSERT_TRUE(Frame()->ShowPathInTree(m_dir.Path()));
  test::ProcessEvents(20);
  ASSERT_EQ(Frame()->ViewKind(), VIEW_FOLDER);
  ASSERT_EQ(View()->m_strFolder, m_dir.Path());
  ASSERT_EQ(View()->m_items.size(), 2u);
  CLeftView* tree = Frame()->GetLeftView();
  QTreeWidgetItem* before = tree->currentItem();

  Frame()->ToggleExplorer();
  ASSERT_FALSE(Frame()->m_wndSplitter->IsLeftShown());
  MoveTo(CellCentre(0));
  ASSERT_EQ(View()->m_nHot, 0);
  Click(CellCentre(0));
  test::ProcessEvents();
  EXPECT_EQ(tree->currentItem(), before);
  EXPECT_EQ(View()->m_strFolder, m_dir.Path());

  Frame()->ToggleExplorer();
  test::ProcessEvents();
  QTreeWidgetItem* inner = (*g_folderItems)[0]->hItem;
  MoveTo(CellCentre(0));
  Click(CellCentre(0));
  test::ProcessEvents(20);
  EXPECT_EQ(tree->currentItem(), inner);
  ASSERT_TRUE(View());
  EXPECT_EQ(View()->m_strFolder, m_dir.File("inner"));  // the folder opened as a new grid
}

TEST_F(FolderViewTest, InitialUpdateOpensTheCommandLineFileOrElseTheLastFolder) {
  const std::string file = m_dir.Write("start.txt", "hello");
  m_dir.MakeDir("last");
  CQuorvinApp* app = AfxGetQuorvinApp();
  const std::string savedLast = app->m_strLastPath;
  CLeftView* tree = Frame()->GetLeftView();

  app->m_strLastPath = m_dir.File("last");
  g_strCmdLineFile = file;
  Frame()->SwitchView(VIEW_TEXT);
  Frame()->SwitchView(VIEW_FOLDER);  // a new folder view: its initial update runs
  test::ProcessEvents(20);
  EXPECT_TRUE(g_strCmdLineFile.empty());
  EXPECT_EQ(tree->GetSelectedPath(), file);

  // Opening the file made its folder the last one looked at; point that elsewhere.
  app->m_strLastPath = m_dir.File("last");
  Frame()->SwitchView(VIEW_TEXT);
  Frame()->SwitchView(VIEW_FOLDER);
  test::ProcessEvents(20);
  EXPECT_EQ(tree->GetSelectedPath(), m_dir.File("last"));
  app->m_strLastPath = savedLast;
}

TEST_F(FolderViewTest, RightClickShowsTheTreesMenuForTheHotEntry) {
  m_dir.Write("b.txt", "b");
  ASSERT_TRUE(Frame()->ShowPathInTree(m_dir.Path()));
  test::ProcessEvents(20);
  ASSERT_EQ(View()->m_items.size(), 1u);
  bool shown = false;
  QTimer::singleShot(200, [&] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      shown = true;
      popup->close();
    }
  });
  MoveTo(CellCentre(0));
  Click(CellCentre(0), Qt::RightButton);
  EXPECT_TRUE(shown);
  EXPECT_EQ(Frame()->GetLeftView()->m_hContextItem, (*g_folderItems)[0]->hItem);
}

TEST_F(FolderViewTest, OpenCommandIsEnabledOnlyOverAViewableEntry) {
  List({m_dir.Write("a.txt", "a"), m_dir.Write("b.xyz", "b")});
  Show();
  CFolderView* v = View();
  EXPECT_TRUE(v->HandlesCommand(ID_TREE_OPEN));
  EXPECT_TRUE(v->HandlesCommand(ID_TREE_SHELL_OPEN));
  CCmdUI ui;
  ui.nID = ID_TREE_OPEN;
  ASSERT_TRUE(v->OnUpdateCommand(ui));
  EXPECT_FALSE(ui.bEnabled);  // nothing hot
  MoveTo(CellCentre(0));
  ui.bEnabled = true;
  v->OnUpdateCommand(ui);
  EXPECT_TRUE(ui.bEnabled);
  MoveTo(CellCentre(1));
  v->OnUpdateCommand(ui);
  EXPECT_FALSE(ui.bEnabled);  // not a type the program shows
}

TEST_F(FolderViewTest, WheelMovesFiftyNinePixelsPlusTheStandardStep) {
  std::vector<std::string> paths;
  for (int i = 0; i < 200; ++i) paths.push_back(m_dir.Write("t" + std::to_string(i) + ".txt", "x"));
  List(paths);
  Show();
  QScrollBar* bar = View()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 500);
  Wheel(120);  // up at the top stays at the top
  EXPECT_EQ(bar->value(), 0);
  Wheel(-120);
  EXPECT_EQ(bar->value(), 59 + QApplication::wheelScrollLines() * 10);
  Wheel(120);
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(FolderViewTest, VanishedFilesAndAClearedListNeverBreakAPaint) {
  std::vector<std::string> paths;
  for (int i = 0; i < 400; ++i) paths.push_back(m_dir.Write("p" + std::to_string(i) + ".png", Png(30, 20, Qt::blue)));
  List(paths);
  Show();
  for (const std::string& p : paths) ::unlink(p.c_str());
  CFolderView* v = View();
  ASSERT_FALSE(v->m_items.back()->HasThumbnail());
  v->verticalScrollBar()->setValue(v->verticalScrollBar()->maximum());
  Settle();
  EXPECT_TRUE(v->m_items.back()->HasThumbnail());
  EXPECT_TRUE(v->m_items.back()->m_pThumb->IsEmpty());
  MoveTo(CellCentre(399));
  EXPECT_EQ(v->m_nHot, 399);
  EXPECT_EQ(Frame()->GetStatusText(0), "p399.png ");

  // The tree lets go of the list: the cells are no longer drawn, hit or opened.
  g_folderItems->clear();
  v->verticalScrollBar()->setValue(0);
  v->PaintGrid();
  MoveTo(CellCentre(1));
  EXPECT_EQ(v->m_nHot, -1);
  Click(CellCentre(1));
  CCmdUI ui;
  ui.nID = ID_TREE_OPEN;
  v->OnUpdateCommand(ui);
  EXPECT_FALSE(ui.bEnabled);
}

TEST_F(FolderViewTest, OddNamesAreShown) {
  List({m_dir.Write("quote \" and\nnewline.txt", "x"), m_dir.Write(std::string("bad \xff\xfe name.png"), Png(40, 30, Qt::red))});
  Show();
  CThumbnailItem& bad = *View()->m_items[1];
  EXPECT_EQ(bad.m_strInfo, "40x30x24b");
  MoveTo(CellCentre(0));
  EXPECT_EQ(View()->m_nHot, 0);
}

}  // namespace

namespace {

// The samples folder as a grid with one hot cell, saved for a look.
TEST_F(FolderViewTest, SamplesScreenshotWithAHotCell) {
  const std::string samples = std::string(QUORVIN_SOURCE_DIR) + "/samples";
  QDir dir(QString::fromStdString(samples));
  if (!dir.exists()) GTEST_SKIP() << "run scripts/make-samples.sh first";
  const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::DirsFirst | QDir::Name);
  g_folderItems->clear();
  for (const QFileInfo& fi : entries) {
    auto item = std::make_unique<FolderItem>();
    item->szPath = QFile::encodeName(fi.absoluteFilePath()).toStdString();
    item->szName = QFile::encodeName(fi.fileName()).toStdString();
    item->hIcon = QApplication::style()->standardIcon(fi.isDir() ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    g_folderItems->push_back(std::move(item));
  }
  View()->ShowFolder(samples);
  Settle();
  int landscape = -1;
  for (size_t i = 0; i < g_folderItems->size(); ++i)
    if ((*g_folderItems)[i]->szName == "landscape.jpg") landscape = static_cast<int>(i);
  ASSERT_GE(landscape, 0);
  MoveTo(CellCentre(landscape));
  ASSERT_EQ(View()->m_nHot, landscape);
  EXPECT_EQ(View()->m_items[static_cast<size_t>(landscape)]->m_strInfo, "640x480x24b");
  const QImage shot = Frame()->grab().toImage();
  QString out = QString::fromStdString(m_dir.File("quorvin-thumbs-samples.png"));
  if (const char* keep = std::getenv("QUORVIN_TEST_SHOTS")) out = QString::fromLocal8Bit(keep) + "/quorvin-thumbs-samples.png";
  EXPECT_TRUE(shot.save(out));
}

}  // namespace

TEST_F(FolderViewTest, TheKeyboardReachesTheGridMovesTheHotCellOpensAndGoesUp) {
  for (int i = 0; i < 30; ++i) m_dir.Write("t" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt", "x");
  m_dir.Write("z.jpg", Jpeg(640, 480));
  m_dir.MakeDir("deeper");
  // As a user does: pick the folder in the tree, then Tab into the grid.
  ASSERT_TRUE(Frame()->ShowPathInTree(m_dir.Path()));
  test::ProcessEvents(20);
  ASSERT_EQ(Frame()->ViewKind(), VIEW_FOLDER);
  Settle();
  CLeftView* tree = Frame()->GetLeftView();
  tree->setFocus();
  test::ProcessEvents();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  CFolderView* v = View();
  ASSERT_EQ(QApplication::focusWidget(), v);
  const int c = v->m_nColumns;
  const int n = static_cast<int>(v->m_items.size());
  ASSERT_EQ(n, 32);
  ASSERT_GE(c, 3);
  const int pageRows = v->viewport()->height() / v->Metrics().cellHeight;
  struct Row {
    Qt::Key key;
    int hot;
  };
  const Row rows[] = {
      {Qt::Key_Right, 0},  // the first move lands on the first cell
      {Qt::Key_Right, 1},
      {Qt::Key_Down, 1 + c},
      {Qt::Key_Left, c},
      {Qt::Key_Up, 0},
      {Qt::Key_Up, 0},  // the top row stays
      {Qt::Key_End, n - 1},
      {Qt::Key_Right, n - 1},
      {Qt::Key_Home, 0},
      {Qt::Key_PageDown, std::min(n - 1, pageRows * c)},
      {Qt::Key_PageUp, 0},
  };
  for (const Row& r : rows) {
    QTest::keyClick(v, r.key);
    EXPECT_EQ(v->m_nHot, r.hot) << r.key;
    EXPECT_EQ(v->m_items[static_cast<size_t>(r.hot)]->m_nState, CThumbnailItem::STATE_HOT) << r.key;
  }
  // The hot cell is scrolled into sight and its details are in the status bar.
  QTest::keyClick(v, Qt::Key_End);
  const QRect last = GridCellRect(n - 1, c, v->ScrollPosition());
  EXPECT_TRUE(v->viewport()->rect().contains(last));
  EXPECT_EQ(Frame()->GetStatusText(1), "640x480x24b");

  // The context-menu key opens the entry's menu over the cell; it is closed once seen, however
  // long it takes to come up.
  bool menuSeen = false;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      menuSeen = true;
      popup->close();
    }
  });
  probe.start(5);
  QTest::keyClick(v, Qt::Key_Menu);
  probe.stop();
  EXPECT_TRUE(menuSeen);
  // The window is active again once the menu is gone, however slowly the platform says so.
  Frame()->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(Frame()));

  // Enter opens the hot entry; Backspace in the next grid goes back up.
  QTest::keyClick(v, Qt::Key_Return);
  test::ProcessEvents(20);
  EXPECT_EQ(Frame()->ViewKind(), VIEW_IMAGE);
  ASSERT_TRUE(Frame()->ShowPathInTree(m_dir.File("deeper")));
  test::ProcessEvents(20);
  ASSERT_EQ(Frame()->ViewKind(), VIEW_FOLDER);
  View()->setFocus();
  QTest::keyClick(View(), Qt::Key_Backspace);
  EXPECT_TRUE(test::WaitUntil([&] { return View() && View()->m_strFolder == m_dir.Path(); })) << View()->m_strFolder;
  ASSERT_EQ(Frame()->ViewKind(), VIEW_FOLDER);
}

TEST_F(FolderViewTest, EachCellIsAnAccessibleItemWithItsNameAndDescription) {
  List({m_dir.MakeDir("sub"), m_dir.Write("photo.jpg", Jpeg(640, 480))});
  Show();
  CFolderView* v = View();
  QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(v);
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->role(), QAccessible::List);
  ASSERT_EQ(grid->childCount(), 2);
  QAccessibleInterface* photo = grid->child(1);
  ASSERT_TRUE(photo && photo->isValid());
  EXPECT_EQ(photo->role(), QAccessible::ListItem);
  EXPECT_EQ(photo->text(QAccessible::Name), "photo.jpg");
  EXPECT_EQ(photo->text(QAccessible::Description), "640x480x24b");
  EXPECT_EQ(grid->child(0)->text(QAccessible::Name), "sub");
  // A cell without a size line still says what it is.
  EXPECT_EQ(grid->child(0)->text(QAccessible::Description), "Folder");
  EXPECT_EQ(grid->indexOfChild(photo), 1);
  EXPECT_EQ(photo->parent(), grid);
  EXPECT_EQ(photo->rect().size(), QSize(114, 119));
  EXPECT_EQ(grid->childAt(photo->rect().center().x(), photo->rect().center().y()), photo);

  v->setFocus();
  QTest::keyClick(v, Qt::Key_Right);
  QTest::keyClick(v, Qt::Key_Right);
  EXPECT_TRUE(photo->state().focused);
  EXPECT_EQ(grid->focusChild(), photo);

  // Another folder: the old items are no longer valid.
  List({m_dir.Write("other.txt", "x")});
  Show();
  EXPECT_EQ(grid->childCount(), 1);
  EXPECT_EQ(grid->child(0)->text(QAccessible::Name), "other.txt");
}

TEST_F(FolderViewTest, ThumbnailSizeCommandsResizeTheGridAndAreStored) {
  List({m_dir.Write("photo.jpg", Jpeg(640, 480)), m_dir.Write("tiny.png", Png(20, 15, Qt::red))});
  Show();
  CQuorvinApp* app = AfxGetQuorvinApp();
  const int saved = app->m_nThumbnailSize;
  struct Row {
    int command;
    QSize cell, thumb;
  };
  const Row rows[] = {
      {ID_VIEW_THUMB_SIZE_256, {270, 236}, {256, 192}},
      {ID_VIEW_THUMB_SIZE_192, {206, 188}, {192, 144}},
      {ID_VIEW_THUMB_SIZE_128, {142, 140}, {128, 96}},
      {ID_VIEW_THUMB_SIZE_STANDARD, {114, 119}, {100, 75}},
  };
  for (const Row& r : rows) {
    ASSERT_TRUE(Frame()->ExecuteCommand(r.command)) << r.command;
    Settle();
    CFolderView* v = View();
    EXPECT_EQ(QSize(v->Metrics().cellWidth, v->Metrics().cellHeight), r.cell);
    EXPECT_EQ(v->m_nColumns, v->viewport()->width() / r.cell.width());
    ASSERT_TRUE(v->m_items[0]->HasThumbnail());
    EXPECT_EQ(QSize(v->m_items[0]->m_pThumb->Width(), v->m_items[0]->m_pThumb->Height()), r.thumb);
    EXPECT_EQ(QSize(v->m_items[1]->m_pThumb->Width(), v->m_items[1]->m_pThumb->Height()), QSize(20, 15));
    EXPECT_EQ(app->m_nThumbnailSize, r.thumb.width());
    CCmdUI ui;
    ui.nID = r.command;
    EXPECT_TRUE(v->OnUpdateCommand(ui));
    EXPECT_TRUE(ui.bChecked);
    // The hit test follows the cell size.
    MoveTo(QPoint(r.cell.width() + 1, 1));
    EXPECT_EQ(v->m_nHot, 1);
  }
  app->m_nThumbnailSize = saved;
}

TEST_F(FolderViewTest, StateListsEachCellsThumbnailAndWhetherTheCacheGaveIt) {
  List({m_dir.Write("photo.jpg", Jpeg(640, 480)), m_dir.Write("notes.txt", "x")});
  Show();
  auto items = [&] {
    QJsonObject state;
    View()->ContributeState(state);
    return state["folder"].toObject()["items"].toArray();
  };
  QJsonArray first = items();
  ASSERT_EQ(first.size(), 2);
  EXPECT_EQ(first[0].toObject()["name"].toString(), "photo.jpg");
  EXPECT_EQ(first[0].toObject()["thumb"].toArray(), (QJsonArray{100, 75}));
  EXPECT_FALSE(first[0].toObject()["cached"].toBool());
  EXPECT_EQ(first[1].toObject()["thumb"].toArray(), (QJsonArray{32, 32}));
  // The second visit reads the picture back from the thumbnail cache.
  Show();
  QJsonArray second = items();
  EXPECT_TRUE(second[0].toObject()["cached"].toBool());
  EXPECT_EQ(second[0].toObject()["thumb"].toArray(), (QJsonArray{100, 75}));
  EXPECT_FALSE(second[1].toObject()["cached"].toBool());
}
