#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTest>
#include <QSplitter>
#include <QToolBar>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QTreeWidget>
#include <QUrl>
#include <QWheelEvent>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include "frame/HelpWindow.h"
#include "tree/LeftView.h"

#include "TestSupport.h"
#include "../framewidgets/Screenshots.h"
#include "app/FileTypes.h"
#include "app/MessageBox.h"
#include "app/QuorvinApp.h"
#include "app/SplashWnd.h"
#include "frame/CommandRouter.h"
#include "frame/ExplorerSplitter.h"
#include "frame/QuorvinCombo.h"
#include "frame/MainFrame.h"
#include "frame/ViewBase.h"
#include "image/PictureView.h"
#include "media/MediaView.h"
#include "resources/CommandIds.h"
#include "text/QuorvinDoc.h"
#include "text/QuorvinView.h"
#include "thumbs/FolderView.h"

namespace {

class FrameTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_image = Image("a.png");
    m_image2 = Image("b.jpg");
    m_text = m_dir.Write("notes.txt", "one\ntwo\n");
    m_media = m_dir.Write("song.wav", std::string(64, '\0'));
  }
  std::string Image(const char* name) {
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    const std::string path = m_dir.File(name);
    img.save(QString::fromStdString(path));
    return path;
  }
  CMainFrame* Frame() { return m_fx.Frame(); }
  CQuorvinDoc* Doc() { return m_fx.Doc(); }
  void Open(const std::string& path) {
    Doc()->OnOpenDocument(path);
    test::ProcessEvents();
  }
  // Shows a view of the kind with a document path, as opening a file of that kind does.
  void ShowKind(int kind) {
    switch (kind) {
      case VIEW_TEXT: Open(m_text); break;
      case VIEW_IMAGE: Open(m_image); break;
      case VIEW_MEDIA: Open(m_media); break;
      default: Frame()->SwitchView(VIEW_FOLDER); break;
    }
    if (QWidget* right = Frame()->GetRightView() ? Frame()->GetRightView()->Widget() : nullptr) right->setFocus();
    test::ProcessEvents();
  }
  bool Visible(int band) { return !Frame()->ToolBar(band)->isHidden(); }
  CLeftView* Tree() { return Frame()->GetLeftView(); }
  // Clicks the item of a path in the tree with the mouse, as a user opens things; the
  // folder is selected first so that its entries are listed.
  void ClickInTree(const std::string& path) {
    Frame()->activateWindow();
    Frame()->ShowPathInTree(m_dir.Path());
    test::ProcessEvents();
    QTreeWidgetItem* item = Tree()->currentItem();
    if (path != m_dir.Path()) {
      ASSERT_NE(item, nullptr);
      item->setExpanded(true);
      QTreeWidgetItem* folder = item;
      item = nullptr;
      for (int i = 0; i < folder->childCount(); ++i)
        if (Tree()->GetItemPath(folder->child(i)) == path) item = folder->child(i);
      ASSERT_NE(item, nullptr) << path;
      // Another item takes the selection first, so the click is a change.
      Tree()->setCurrentItem(folder);
    } else if (item && item->parent()) {
      Tree()->setCurrentItem(item->parent());
      test::ProcessEvents();
    }
    Tree()->scrollToItem(item);
    const QRect r = Tree()->visualItemRect(item);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 30, r.center().y()));
    test::ProcessEvents();
  }
  // Opens a file of the kind (or the folder) by a click in the tree; the keyboard focus stays there.
  void ClickKind(int kind) {
    ClickInTree(kind == VIEW_TEXT ? m_text : kind == VIEW_IMAGE ? m_image : kind == VIEW_MEDIA ? m_media : m_dir.Path());
  }
  // A key as the user types it: to the widget with the keyboard focus.
  void Type(Qt::Key key, Qt::KeyboardModifiers mods) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, mods);
    test::ProcessEvents();
  }

  test::TempDir m_dir;
  test::FrameFixture m_fx;
  std::string m_image, m_image2, m_text, m_media;
};

}  // namespace

TEST_F(FrameTest, EnableRulesFollowTheViewKind) {
  // enabled per kind: folder, text, image, media (a document path is set for 1 to 3)
  struct Row {
    int id;
    bool on[4];
  } rows[] = {
      // Save As and printing only where a view carries them out: the picture view.
      {ID_FILE_SAVE_AS, {false, false, true, false}},     {ID_FILE_PRINT, {false, false, true, false}},
      {ID_FILE_PRINT_PREVIEW, {false, false, true, false}}, {ID_EDIT_UNDO, {false, false, false, false}},
      {ID_EDIT_CUT, {false, false, false, false}},         {ID_EDIT_PASTE, {false, false, false, false}},
      {ID_ZOOM_OUT, {false, false, true, true}},           {ID_ZOOM_IN, {false, false, true, true}},
      {ID_ZOOM_FIT, {false, false, true, true}},           {ID_ZOOM_FULL, {false, false, true, true}},
      {ID_VIEW_FULLSCREEN, {false, false, true, true}},    {ID_IMAGE_TURN_LEFT, {false, false, true, false}},
      {ID_IMAGE_TURN_RIGHT, {false, false, true, false}},  {ID_IMAGE_MIRROR_HORIZONTAL, {false, false, true, false}},
      {ID_IMAGE_MIRROR_VERTICAL, {false, false, true, false}}, {ID_VIEW_BACKCOLOR, {false, true, false, false}},
      {ID_VIEW_FORECOLOR, {false, true, false, false}},    {ID_VIEW_FONT, {false, true, false, false}},
      // The view decides: the picture always, a text with a selection, a sound without video never.
      {ID_EDIT_COPY, {false, false, true, false}},         {ID_EDIT_SELECT_ALL, {false, true, false, false}},
      {ID_VIEW_FULLSCREEN_TOGGLE, {false, false, true, false}}, {ID_FILE_PRINT_DIRECT, {false, false, true, false}},
  };
  const int always[] = {ID_FILE_NEW,        ID_FILE_OPEN,       ID_FILE_PRINT_SETUP, ID_APP_EXIT,
                        ID_VIEW_EXPLORER,   ID_VIEW_TOOLBAR,    ID_VIEW_STATUS_BAR,  ID_VIEW_REFRESH,
                        ID_VIEW_REFRESH_ALL, ID_FILTER,         ID_FILTER_IMAGE,     ID_FILTER_TEXT,
                        ID_FILTER_MOVIE,    ID_FILTER_ALL_FILES, ID_FILTER_ALL_MEDIA, ID_VIEW_OPTION,
                        ID_TOOL_CONVERT,    ID_WINDOW_TOPWINDOW, ID_HELP_USING,      ID_APP_ABOUT};
  // The same answers with the keyboard in the right view and straight after a click in the tree.
  for (bool treeFocus : {false, true})
    for (int kind : {VIEW_FOLDER, VIEW_TEXT, VIEW_IMAGE, VIEW_MEDIA}) {
      if (treeFocus) {
        ClickKind(kind);
        ASSERT_TRUE(Tree()->hasFocus()) << kind;
      } else {
        ShowKind(kind);
      }
      ASSERT_EQ(Frame()->ViewKind(), kind);
      for (const Row& r : rows)
        EXPECT_EQ(Frame()->QueryCommand(r.id).bEnabled, r.on[kind]) << r.id << " kind " << kind << " tree " << treeFocus;
      for (int id : always) EXPECT_TRUE(Frame()->QueryCommand(id).bEnabled) << id << " kind " << kind;
    }
}

TEST_F(FrameTest, CommandsReachTheShownViewStraightAfterATreeClick) {
  ClickKind(VIEW_IMAGE);
  ASSERT_EQ(Frame()->ViewKind(), VIEW_IMAGE);
  ASSERT_TRUE(Tree()->hasFocus());
  auto* picture = dynamic_cast<CPictureView*>(Frame()->GetRightView());
  ASSERT_NE(picture, nullptr);
  const size_t refused = Frame()->Router()->Refused().size();
  // The first Ctrl+Shift+Left turns the picture once, and the keyboard moves to it.
  Type(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(picture->m_sizeImage, QSize(48, 64));
  QApplication::clipboard()->clear();
  Type(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->image().size(), picture->m_sizeDisplay);
  // The tool bar and the menu reach it as well, with the tree focused again.
  Tree()->setFocus();
  QTest::mouseClick(Frame()->ToolBar(3)->widgetForAction(Frame()->Action(ID_IMAGE_TURN_RIGHT)), Qt::LeftButton);
  test::ProcessEvents();
  EXPECT_EQ(picture->m_sizeImage, QSize(64, 48));
  const std::string zoom = Frame()->GetZoomText();
  Frame()->Action(ID_ZOOM_IN)->trigger();
  EXPECT_NE(Frame()->GetZoomText(), zoom);
  EXPECT_EQ(Frame()->Router()->Refused().size(), refused);

  ClickKind(VIEW_TEXT);
  ASSERT_EQ(Frame()->ViewKind(), VIEW_TEXT);
  ASSERT_TRUE(Tree()->hasFocus());
  Type(Qt::Key_A, Qt::ControlModifier);
  Type(Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("one\r\n"));
  EXPECT_EQ(Frame()->Router()->Refused().size(), refused);
}

TEST_F(FrameTest, ACommandNoViewCarriesOutIsRefused) {
  // Save As of a text, Print of a sound: enabled would mean a menu item that does nothing.
  struct Row {
    int kind;
    int id;
  } rows[] = {{VIEW_TEXT, ID_FILE_SAVE_AS}, {VIEW_MEDIA, ID_FILE_PRINT}, {VIEW_MEDIA, ID_FILE_PRINT_PREVIEW},
              {VIEW_FOLDER, ID_EDIT_COPY},  {VIEW_TEXT, ID_VIEW_FULLSCREEN_TOGGLE}};
  for (const Row& r : rows) {
    ClickKind(r.kind);
    ASSERT_EQ(Frame()->ViewKind(), r.kind);
    EXPECT_FALSE(Frame()->QueryCommand(r.id).bEnabled) << r.id;
    const size_t before = Frame()->Router()->Refused().size();
    EXPECT_FALSE(Frame()->ExecuteCommand(r.id)) << r.id;
    ASSERT_EQ(Frame()->Router()->Refused().size(), before + 1);
    EXPECT_EQ(Frame()->Router()->Refused().back(), r.id);
  }
}

TEST(CommandRouter, AnEnabledRuleWithoutAHandlerIsRefused) {
  struct Target : CCmdTarget {
    int rule = 0, handled = 0, ran = 0;
    bool HandlesCommand(int nID) const override { return nID == handled; }
    void OnCommand(int nID) override { ran = nID; }
    bool OnUpdateCommand(CCmdUI& ui) override {
      if (ui.nID != rule) return false;
      ui.Enable(true);
      return true;
    }
  };
  Target ruler, doer;
  ruler.rule = 1;  // says 1 is enabled, but nobody carries 1 out
  doer.handled = 2;  // 2 has no rule: enabled because it is handled
  CCommandRouter router([&] { return std::vector<CCmdTarget*>{&ruler, nullptr, &doer}; });
  EXPECT_FALSE(router.Query(1).bEnabled);
  EXPECT_FALSE(router.Execute(1));
  EXPECT_TRUE(router.Query(2).bEnabled);
  EXPECT_TRUE(router.Execute(2));
  EXPECT_EQ(doer.ran, 2);
  EXPECT_FALSE(router.Execute(3));
  EXPECT_EQ(router.Refused(), (std::vector<int>{1, 3}));
}

TEST_F(FrameTest, PrintAndSaveAsNeedADocumentPath) {
  Frame()->SwitchView(VIEW_IMAGE);  // an image view without any file opened
  EXPECT_FALSE(Frame()->QueryCommand(ID_FILE_PRINT).bEnabled);
  EXPECT_FALSE(Frame()->QueryCommand(ID_FILE_SAVE_AS).bEnabled);
}

TEST_F(FrameTest, CheckMarksFollowTheModes) {
  EXPECT_TRUE(Frame()->QueryCommand(ID_VIEW_EXPLORER).bChecked);
  EXPECT_TRUE(Frame()->QueryCommand(ID_FILTER_ALL_MEDIA).bChecked);
  EXPECT_FALSE(Frame()->QueryCommand(ID_FILTER_IMAGE).bChecked);
  Frame()->ExecuteCommand(ID_WINDOW_TOPWINDOW);
  EXPECT_TRUE(Frame()->QueryCommand(ID_WINDOW_TOPWINDOW).bChecked);
  EXPECT_TRUE(Frame()->windowFlags() & Qt::WindowStaysOnTopHint);
  Frame()->ExecuteCommand(ID_WINDOW_TOPWINDOW);
  EXPECT_FALSE(Frame()->QueryCommand(ID_WINDOW_TOPWINDOW).bChecked);
  Frame()->ExecuteCommand(ID_FILTER_IMAGE);
  EXPECT_TRUE(Frame()->QueryCommand(ID_FILTER_IMAGE).bChecked);
  EXPECT_FALSE(Frame()->QueryCommand(ID_FILTER_ALL_MEDIA).bChecked);
}

TEST_F(FrameTest, DisabledCommandsNeverRunFromAnAccelerator) {
  ShowKind(VIEW_TEXT);
  Frame()->activateWindow();
  test::ProcessEvents();
  const size_t before = Frame()->Router()->Refused().size();
  QTest::keyClick(Frame()->GetRightView()->Widget(), Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(Frame()->GetRightView()->Widget(), Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(Frame()->GetRightView()->Widget(), Qt::Key_V, Qt::ControlModifier);
  const auto& refused = Frame()->Router()->Refused();
  ASSERT_EQ(refused.size(), before + 3);
  EXPECT_EQ(refused[before], ID_IMAGE_TURN_LEFT);
  EXPECT_EQ(refused[before + 1], ID_VIEW_FULLSCREEN);
  EXPECT_EQ(refused[before + 2], ID_EDIT_PASTE);
  EXPECT_FALSE(Frame()->IsFullScreen());

  // The same accelerator runs once its command is enabled.
  ShowKind(VIEW_IMAGE);
  QTest::keyClick(Frame()->GetRightView()->Widget(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(Frame()->IsFullScreen());
}

TEST_F(FrameTest, OpeningASecondImageKeepsThePictureView) {
  Open(m_image);
  auto* first = dynamic_cast<CPictureView*>(Frame()->GetRightView());
  ASSERT_NE(first, nullptr);
  Open(m_image2);
  EXPECT_EQ(Frame()->GetRightView(), first);
  EXPECT_EQ(first->m_strPath, m_image2);
  EXPECT_TRUE(Visible(2));
  EXPECT_TRUE(Visible(3));
  Open(m_text);
  EXPECT_NE(dynamic_cast<CQuorvinView*>(Frame()->GetRightView()), nullptr);
  EXPECT_EQ(Doc()->m_strMediaPath, "");
  EXPECT_EQ(Doc()->m_nLineCount, 2);
}

TEST_F(FrameTest, ToolBarsFollowTheViewKind) {
  // file, navigation, zoom, rotate
  const bool bars[4][4] = {{true, true, false, false},
                           {true, true, false, false},
                           {true, true, true, true},
                           {true, true, true, false}};
  for (int kind : {VIEW_IMAGE, VIEW_FOLDER, VIEW_MEDIA, VIEW_TEXT, VIEW_IMAGE}) {
    ShowKind(kind);
    for (int band = 0; band < 4; ++band) EXPECT_EQ(Visible(band), bars[kind][band]) << kind << "/" << band;
  }
}

TEST_F(FrameTest, FullScreenEndsForTextButNotForMedia) {
  ShowKind(VIEW_IMAGE);
  Frame()->ExecuteCommand(ID_VIEW_FULLSCREEN);
  ASSERT_TRUE(Frame()->IsFullScreen());
  Open(m_media);
  EXPECT_EQ(Frame()->ViewKind(), VIEW_MEDIA);
  EXPECT_TRUE(Frame()->IsFullScreen());
  EXPECT_FALSE(Visible(0));  // the bars stay out of sight
  Open(m_text);
  EXPECT_EQ(Frame()->ViewKind(), VIEW_TEXT);
  EXPECT_FALSE(Frame()->IsFullScreen());
  EXPECT_TRUE(Visible(0));
  EXPECT_FALSE(Visible(2));
  EXPECT_TRUE(Frame()->IsExplorerShown());
}

TEST_F(FrameTest, FullScreenRestoresTheTreeAsItWasToggled) {
  ShowKind(VIEW_IMAGE);
  // Tree shown before: hidden in full screen, shown again after.
  Frame()->ToggleFullScreen();
  EXPECT_FALSE(Frame()->IsExplorerShown());
  Frame()->LeaveFullScreen();
  EXPECT_TRUE(Frame()->IsExplorerShown());
  // Tree hidden before: stays hidden.
  Frame()->ToggleExplorer();
  Frame()->ToggleFullScreen();
  Frame()->LeaveFullScreen();
  EXPECT_FALSE(Frame()->IsExplorerShown());
  Frame()->ToggleExplorer();
  // Tree shown before and shown again during full screen: leaving toggles it, so it hides.
  Frame()->ToggleFullScreen();
  Frame()->ToggleExplorer();
  Frame()->LeaveFullScreen();
  EXPECT_FALSE(Frame()->IsExplorerShown());
  // Leaving when not in full screen does nothing.
  Frame()->LeaveFullScreen();
  EXPECT_FALSE(Frame()->IsExplorerShown());
}

TEST_F(FrameTest, HiddenTreeCannotBeDraggedBack) {
  Frame()->ToggleExplorer();
  test::ProcessEvents();
  QSplitter* splitter = Frame()->m_wndSplitter;
  EXPECT_EQ(splitter->sizes()[0], 0);
  EXPECT_FALSE(splitter->handle(1)->isEnabled());
  EXPECT_EQ(splitter->handle(1)->cursor().shape(), Qt::ArrowCursor);
  Frame()->ToggleExplorer();
  test::ProcessEvents();
  EXPECT_GT(splitter->sizes()[0], 0);
  EXPECT_TRUE(splitter->handle(1)->isEnabled());
}

TEST_F(FrameTest, OpeningAFileWidensAFilterThatHidesIt) {
  struct Row {
    int filter;
    const char* file;
    int after;
  } rows[] = {
      {ID_FILTER_IMAGE, "x.txt", ID_FILTER_ALL_MEDIA},
      {ID_FILTER_IMAGE, "y.c", ID_FILTER_ALL_MEDIA},  // "*.c" is not "*.cur"
      {ID_FILTER_IMAGE, "z.png", ID_FILTER_IMAGE},
      {ID_FILTER_ALL_FILES, "x.txt", ID_FILTER_ALL_FILES},
      {ID_FILTER_TEXT, "z.PNG", ID_FILTER_ALL_MEDIA},
  };
  for (const Row& r : rows) {
    Frame()->ExecuteCommand(r.filter);
    Open(m_dir.Write(r.file, "data\n"));
    EXPECT_EQ(Frame()->FilterCmd(), r.after) << r.file;
  }
  EXPECT_EQ(Frame()->GetFilter(), BuildPatternList(0));
}

TEST(FrameFilter, AdmitsByTheLastExtension) {
  const std::string image = BuildPatternList(FT_IMAGE);
  struct Row {
    std::string filter;
    const char* path;
    bool admitted;
  } rows[] = {
      {image, "/p/a.JPG", true},     {image, "/p/x.cur", true},  {image, "/p/x.c", false},
      {image, "/p/README", false},   {image, "/p.d/README", false}, {"*.*", "/p/README", true},
      {MoviePatternList(), "/p/a.ra", true}, {MoviePatternList(), "/p/a.mp3", true},
      {BuildPatternList(0), "/p/a.ra", false},
  };
  for (const Row& r : rows) EXPECT_EQ(FilterAdmits(r.filter, r.path), r.admitted) << r.path;
}

TEST_F(FrameTest, FilterCommandsSetTheTreeFilter) {
  struct Row {
    int id;
    std::string filter;
  } rows[] = {{ID_FILTER_IMAGE, BuildPatternList(FT_IMAGE)},
              {ID_FILTER_TEXT, BuildPatternList(FT_TEXT)},
              {ID_FILTER_MOVIE, MoviePatternList()},
              {ID_FILTER_ALL_FILES, "*.*"},
              {ID_FILTER_ALL_MEDIA, BuildPatternList(0)}};
  for (const Row& r : rows) {
    EXPECT_TRUE(Frame()->ExecuteCommand(r.id));
    EXPECT_EQ(Frame()->GetFilter(), r.filter);
    EXPECT_EQ(Frame()->FilterCmd(), r.id);
  }
}

TEST_F(FrameTest, StatusPanes) {
  Frame()->SetStatusText(0, "abc");
  Frame()->SetStatusText(0, "b", true);  // already there: unchanged
  EXPECT_EQ(Frame()->GetStatusText(0), "abc");
  Frame()->SetStatusText(0, "def", true);
  EXPECT_EQ(Frame()->GetStatusText(0), "abcdef");
  EXPECT_EQ(Frame()->StatusPane(1)->width(), 100);
  Frame()->SetInfoPanes("640x480x24b", "jpg");
  test::ProcessEvents();
  EXPECT_EQ(Frame()->StatusPane(1)->width(), 120);
  EXPECT_EQ(Frame()->StatusPane(2)->width(), 80);
  EXPECT_EQ(Frame()->GetStatusText(1), "640x480x24b");
}

TEST_F(FrameTest, SizeTrackingStoresTheRestoredSize) {
  CQuorvinApp* app = AfxGetQuorvinApp();
  Frame()->showNormal();
  Frame()->resize(700, 500);
  test::ProcessEvents();
  EXPECT_EQ(app->m_nWidth, 700);
  EXPECT_EQ(app->m_nHeight, 500);
  Frame()->showMaximized();
  test::ProcessEvents(50);
  EXPECT_EQ(app->m_nWidth, 700);
  EXPECT_EQ(app->m_nHeight, 500);
  Frame()->showNormal();
  test::ProcessEvents(50);
  EXPECT_EQ(app->m_nWidth, 700);
}

TEST_F(FrameTest, FirstViewSwitchEndsTheSplash) {
  CQuorvinApp* app = AfxGetQuorvinApp();
  app->m_pSplashWnd = new CSplashWnd(":/images/splash.png", 180, 120);
  EXPECT_TRUE(app->m_pSplashWnd->m_bLoaded);
  Frame()->SwitchView(VIEW_FOLDER);
  EXPECT_EQ(app->m_pSplashWnd, nullptr);
}

// A file the tree does not list leaves it without a selection at start-up; the first one then
// comes as the frame takes the focus from the splash, and ends the splash in that handover.
TEST_F(FrameTest, TheSplashCanEndWhileTheFrameTakesOverFromIt) {
  CQuorvinApp* app = AfxGetQuorvinApp();
  app->m_pSplashWnd = new CSplashWnd(":/images/splash.png", 180, 120);
  ASSERT_TRUE(app->m_pSplashWnd->Create());
  app->m_pSplashWnd->activateWindow();
  test::ProcessEvents();
  ASSERT_EQ(QApplication::activeWindow(), app->m_pSplashWnd);
  Tree()->selectionModel()->clearCurrentIndex();
  Frame()->activateWindow();
  test::ProcessEvents();
  EXPECT_EQ(QApplication::activeWindow(), Frame());
  EXPECT_EQ(app->m_pSplashWnd, nullptr);
  EXPECT_EQ(Frame()->ViewKind(), VIEW_FOLDER);
}

TEST_F(FrameTest, FolderSelectionRebuildsEveryTime) {
  ShowKind(VIEW_IMAGE);
  Frame()->SwitchView(VIEW_FOLDER);
  auto* folder = dynamic_cast<CFolderView*>(Frame()->GetRightView());
  ASSERT_NE(folder, nullptr);
  folder->m_strFolder = "marker";
  Frame()->SwitchView(VIEW_FOLDER);
  EXPECT_EQ(Frame()->GetRightView(), folder);
  EXPECT_NE(folder->m_strFolder, "marker");
}

TEST_F(FrameTest, WheelGoesToThePaneUnderThePointer) {
  QTreeWidget* tree = reinterpret_cast<QTreeWidget*>(Frame()->GetLeftView()->Widget());
  tree->clear();
  for (int i = 0; i < 300; ++i) tree->addTopLevelItem(new QTreeWidgetItem(QStringList{QString("item %1").arg(i)}));
  Frame()->resize(760, 560);
  test::ProcessEvents();
  QWidget* right = Frame()->GetRightView()->Widget();
  right->setFocus();
  const QPoint overTree = tree->viewport()->mapToGlobal(QPoint(20, 40));
  QWheelEvent wheel(right->mapFromGlobal(QPointF(overTree)), QPointF(overTree), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  const int before = tree->verticalScrollBar()->value();
  QApplication::sendEvent(right, &wheel);
  test::ProcessEvents();
  EXPECT_GT(tree->verticalScrollBar()->value(), before);
}

TEST_F(FrameTest, MenuPromptsAndToolTipsComeFromTheStringTable) {
  QAction* zoomIn = Frame()->Action(ID_ZOOM_IN);
  ASSERT_NE(zoomIn, nullptr);
  EXPECT_EQ(zoomIn->toolTip(), "Zoom in(Ctrl+Up)");
  EXPECT_EQ(zoomIn->statusTip(), "Zoom in");
  EXPECT_EQ(Frame()->Action(ID_VIEW_REFRESH)->statusTip(), "Refresh the directory");
  // Hovering an item shows its prompt in pane 0; leaving brings back the idle blank.
  QStatusTipEvent hover("Zoom in");
  QApplication::sendEvent(Frame()->menuBar(), &hover);
  EXPECT_EQ(Frame()->GetStatusText(0), "Zoom in");
  QStatusTipEvent leave("");
  QApplication::sendEvent(Frame()->menuBar(), &leave);
  EXPECT_EQ(Frame()->GetStatusText(0), " ");
}

TEST_F(FrameTest, ContextMenusCopyAPopupOfTheMainMenu) {
  auto menu = Frame()->CreatePopupFromMainMenu(1, Frame());  // Edit
  ASSERT_NE(menu, nullptr);
  QStringList ids;
  for (QAction* a : menu->actions()) ids << (a->isSeparator() ? "-" : QString::number(a->data().toInt()));
  EXPECT_EQ(ids.join(","), "57643,-,57635,57634,57637,-,57642,-,57636,57656,32849,-,32880");
  EXPECT_EQ(Frame()->CreatePopupFromMainMenu(9, Frame()), nullptr);
}

TEST_F(FrameTest, HelpOpensTheProgramsOwnPage) {
  EXPECT_TRUE(Frame()->ExecuteCommand(ID_HELP_USING));
  auto* help = Frame()->findChild<CHelpWindow*>("helpWindow");
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_TRUE(QFile::exists(help->PagePath())) << help->PagePath().toStdString();
  Frame()->ExecuteCommand(ID_HELP_USING);
  EXPECT_EQ(Frame()->findChildren<CHelpWindow*>().size(), 1);
}

TEST_F(FrameTest, DroppedFilesOpenThroughTheDocument) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(m_image))});
  Frame()->OpenDroppedFiles(&data);
  test::ProcessEvents();
  EXPECT_EQ(Frame()->ViewKind(), VIEW_IMAGE);
  EXPECT_EQ(Doc()->m_strMediaPath, m_image);
}

TEST_F(FrameTest, RecentFilesOpenFromTheirCommands) {
  CQuorvinApp* app = AfxGetQuorvinApp();
  app->m_recentFiles = CRecentFileList();
  EXPECT_FALSE(Frame()->QueryCommand(ID_FILE_MRU_FIRST).bEnabled);
  app->m_recentFiles.Add(m_text);
  app->m_recentFiles.Add(m_image);
  EXPECT_TRUE(Frame()->QueryCommand(ID_FILE_MRU_FIRST + 1).bEnabled);
  EXPECT_FALSE(Frame()->QueryCommand(ID_FILE_MRU_FIRST + 2).bEnabled);
  EXPECT_TRUE(Frame()->ExecuteCommand(ID_FILE_MRU_FIRST + 1));
  EXPECT_EQ(Frame()->ViewKind(), VIEW_TEXT);
  EXPECT_EQ(app->m_recentFiles.Files().front(), m_text);
}

TEST_F(FrameTest, CaptionFollowsTheDocument) {
  Open(m_text);
  EXPECT_EQ(Frame()->windowTitle(), "Quorvin - notes.txt");
  Frame()->ExecuteCommand(ID_FILE_NEW);
  EXPECT_EQ(Frame()->windowTitle(), "Quorvin");
}

TEST_F(FrameTest, FullScreenKeepsTheMenusReachableFromTheKeyboard) {
  ClickKind(VIEW_IMAGE);
  Type(Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(Frame()->IsFullScreen());
  ASSERT_FALSE(Frame()->menuBar()->isVisible());
  // F10: every menu in one pop-up over the picture.
  Type(Qt::Key_F10, Qt::NoModifier);
  auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->actions().size(), Frame()->menuBar()->actions().size());
  EXPECT_EQ(popup->actions()[2]->text(), "&View");
  KeepScreenshot(popup->grab().toImage(), "fullscreen-f10-menu");
  popup->close();
  test::ProcessEvents();
  // Alt and a menu's letter: that menu, whose commands run as from the menu bar.
  Type(Qt::Key_V, Qt::AltModifier);
  popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->menuAction()->text(), "&View");
  KeepScreenshot(popup->grab().toImage(), "fullscreen-alt-v-menu");
  QTest::keyClick(popup, Qt::Key_Escape);
  test::ProcessEvents();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

  // Out of full screen the menu bar has these keys again.
  Frame()->LeaveFullScreen();
  test::ProcessEvents();
  Type(Qt::Key_F10, Qt::NoModifier);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(FrameTest, SwitchingTheViewKindLeavesNothingOfThePreviousFile) {
  ClickKind(VIEW_IMAGE);
  const std::string size = Frame()->GetStatusText(1), ext = Frame()->GetStatusText(2);
  ASSERT_EQ(ext, "png");
  ClickKind(VIEW_FOLDER);
  EXPECT_NE(Frame()->GetStatusText(1), size);
  EXPECT_NE(Frame()->GetStatusText(2), ext);
  ClickKind(VIEW_TEXT);
  test::ProcessEvents(50);
  EXPECT_NE(Frame()->GetStatusText(1).find("row"), std::string::npos);
  ClickKind(VIEW_MEDIA);
  EXPECT_EQ(Frame()->GetStatusText(1).find("row"), std::string::npos) << Frame()->GetStatusText(1);
  EXPECT_EQ(Frame()->GetStatusText(2).find("col"), std::string::npos) << Frame()->GetStatusText(2);
  ClickKind(VIEW_FOLDER);
  EXPECT_EQ(Frame()->GetStatusText(0).find("song.wav"), std::string::npos);
  // A zoom typed and never taken does not reach the next picture.
  Frame()->ZoomCombo()->setEditText("-50%");
  ClickKind(VIEW_IMAGE);
  EXPECT_EQ(Frame()->GetZoomText(), "100%");
  EXPECT_EQ(Frame()->GetStatusText(1), size);
}

namespace {

std::string TrashFolder() { return std::string(std::getenv("XDG_DATA_HOME")) + "/Trash"; }

bool Exists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }

// The file in the trash that came from the path, by the trash's records; empty when none.
std::string InTrash(const std::string& path) {
  const std::string want =
      "Path=" + QUrl::toPercentEncoding(QString::fromStdString(path), "/").toStdString() + "\n";
  const QDir info(QString::fromStdString(TrashFolder() + "/info"));
  for (const QString& name : info.entryList({"*.trashinfo"}, QDir::Files)) {
    const std::string record = test::ReadFile(info.filePath(name).toStdString());
    if (record.rfind("[Trash Info]\n", 0) == 0 && record.find(want) != std::string::npos)
      return TrashFolder() + "/files/" + name.chopped(10).toStdString();
  }
  return {};
}

// Answers the confirmation that the next step brings up with a key, as the user does.
void AnswerNextMessageBox(Qt::Key key) {
  QTimer::singleShot(0, [key] {
    if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, key);
  });
}

}  // namespace

TEST_F(FrameTest, DeleteMovesTheShownPictureToTheTrashAfterAsking) {
  ClickKind(VIEW_IMAGE);
  ASSERT_TRUE(Tree()->hasFocus());
  ASSERT_TRUE(Frame()->QueryCommand(ID_FILE_TRASH).bEnabled);

  // Escape in the confirmation keeps the file where it is.
  g_bUnattended = false;
  AnswerNextMessageBox(Qt::Key_Escape);
  Type(Qt::Key_Delete, Qt::NoModifier);
  g_bUnattended = true;
  EXPECT_TRUE(Exists(m_image));
  EXPECT_EQ(InTrash(m_image), "");
  EXPECT_EQ(Doc()->GetPathName(), m_image);

  // Agreed: the file is in the trash with its record, and the next file is on show.
  Frame()->activateWindow();
  test::ProcessEvents();
  Tree()->setFocus();
  Type(Qt::Key_Delete, Qt::NoModifier);
  EXPECT_EQ(UnattendedMessages().back(), "Move \"a.png\" to the trash?");
  EXPECT_FALSE(Exists(m_image));
  const std::string trashed = InTrash(m_image);
  ASSERT_NE(trashed, "");
  EXPECT_EQ(test::ReadFile(trashed).substr(1, 3), "PNG");
  EXPECT_EQ(Doc()->GetPathName(), m_image2);
  EXPECT_EQ(Frame()->ViewKind(), VIEW_IMAGE);
  EXPECT_EQ(Tree()->GetSelectedPath(), m_image2);
}

TEST_F(FrameTest, TheLastFileTrashedShowsItsFolder) {
  for (const std::string& other : {m_image, m_text, m_media}) std::remove(other.c_str());
  ClickInTree(m_image2);
  ASSERT_EQ(Frame()->ViewKind(), VIEW_IMAGE);
  Type(Qt::Key_Delete, Qt::NoModifier);
  EXPECT_TRUE(Exists(InTrash(m_image2)));
  EXPECT_EQ(Frame()->ViewKind(), VIEW_FOLDER);
  EXPECT_EQ(Tree()->GetSelectedPath(), m_dir.Path());
}

TEST_F(FrameTest, DeleteInTheFolderViewTrashesTheHotFile) {
  const std::string folder = m_dir.MakeDir("sub");
  ClickKind(VIEW_FOLDER);
  ASSERT_EQ(Frame()->ViewKind(), VIEW_FOLDER);
  // Nothing hot: nothing to trash.
  EXPECT_FALSE(Frame()->QueryCommand(ID_FILE_TRASH).bEnabled);
  auto* view = dynamic_cast<CFolderView*>(Frame()->GetRightView());
  ASSERT_NE(view, nullptr);
  Type(Qt::Key_F6, Qt::NoModifier);
  ASSERT_TRUE(view->hasFocus());
  // The first cell is the folder, which never goes to the trash from here.
  Type(Qt::Key_Right, Qt::NoModifier);
  ASSERT_EQ(view->HotPath(), folder);
  EXPECT_FALSE(Frame()->QueryCommand(ID_FILE_TRASH).bEnabled);
  Type(Qt::Key_Right, Qt::NoModifier);
  ASSERT_EQ(view->HotPath(), m_image);
  Type(Qt::Key_Delete, Qt::NoModifier);
  EXPECT_FALSE(Exists(m_image));
  EXPECT_TRUE(Exists(InTrash(m_image)));
  view = dynamic_cast<CFolderView*>(Frame()->GetRightView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->m_items.size(), 4u);
  EXPECT_EQ(view->HotPath(), m_image2);
}

TEST_F(FrameTest, ATrashThatFailsSaysWhyAndKeepsTheFile) {
  const std::string locked = m_dir.MakeDir("locked");
  const std::string path = locked + "/c.png";
  ASSERT_TRUE(test::Quarters(8, 8).save(QString::fromStdString(path)));
  Open(path);
  ASSERT_EQ(Doc()->GetPathName(), path);
  Frame()->GetRightView()->Widget()->setFocus();
  ::chmod(m_dir.Path().c_str(), 0755);
  ::chmod(locked.c_str(), 0555);
  {
    test::AsOrdinaryUser user;
    ASSERT_TRUE(user.Active());
    Type(Qt::Key_Delete, Qt::NoModifier);
  }
  ::chmod(locked.c_str(), 0755);
  EXPECT_TRUE(Exists(path));
  EXPECT_EQ(InTrash(path), "");
  EXPECT_NE(UnattendedMessages().back().indexOf("could not be moved to the trash; nothing was deleted"), -1)
      << UnattendedMessages().back().toStdString();
  EXPECT_EQ(Doc()->GetPathName(), path);
  EXPECT_EQ(Frame()->ViewKind(), VIEW_IMAGE);
}

TEST_F(FrameTest, BackspaceTurnsBackAPictureButGoesUpFromTheTree) {
  ClickInTree(m_image2);
  ASSERT_TRUE(Tree()->hasFocus());
  Frame()->GetRightView()->Widget()->setFocus();
  Type(Qt::Key_Backspace, Qt::NoModifier);
  EXPECT_EQ(Doc()->GetPathName(), m_image);
  Tree()->setFocus();
  Type(Qt::Key_Backspace, Qt::NoModifier);
  EXPECT_EQ(Tree()->GetSelectedPath(), m_dir.Path());
  EXPECT_EQ(Frame()->ViewKind(), VIEW_FOLDER);
}

TEST_F(FrameTest, EveryControlHasAnAccessibleNameAndDescription) {
  // Every widget the keyboard or the mouse can work, in each view as a user reaches it.
  for (int kind : {VIEW_FOLDER, VIEW_IMAGE, VIEW_TEXT, VIEW_MEDIA}) {
    ClickKind(kind);
    ASSERT_EQ(Frame()->ViewKind(), kind);
    if (kind == VIEW_TEXT) Type(Qt::Key_F, Qt::ControlModifier);  // the find bar
    for (QWidget* w : Frame()->findChildren<QWidget*>()) {
      if (!w->isVisible() || w->isWindow()) continue;
      const bool control = w->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton*>(w);
      if (!control) continue;
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
      ASSERT_NE(a, nullptr) << w->metaObject()->className();
      const std::string what = std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() +
                               " in view kind " + std::to_string(kind) + " [" +
                               a->text(QAccessible::Name).toStdString() + "|" +
                               a->text(QAccessible::Description).toStdString() + "]";
      EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty()) << what;
      EXPECT_FALSE(a->text(QAccessible::Description).trimmed().isEmpty()) << what;
    }
  }
}
