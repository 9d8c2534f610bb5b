#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QJsonObject>
#include <QTest>
#include <fstream>
#include <functional>

#include "ShellLinkBytes.h"
#include "TestSupport.h"
#include "app/FileTypes.h"
#include "app/FolderItems.h"
#include "app/PathServices.h"
#include "app/QuorvinApp.h"
#include "frame/MainFrame.h"
#include "platform/shell/ShellNamespace.h"
#include "resources/CommandIds.h"
#include "text/QuorvinDoc.h"
#include "tree/LeftView.h"

namespace {

// Counts descendants without the item itself: an item with two children, one of which has a child
// of its own, gives (1 + 1) + (1 + 0) = 3. Called on invisibleRootItem it gives the number of
// items in the whole tree.
int CountItems(QTreeWidgetItem* item) {
  int n = 0;
  for (int i = 0; i < item->childCount(); ++i) n += 1 + CountItems(item->child(i));
  return n;
}

// Keeps the order of the tree, so a comparison with the result checks sorting as well as
// filtering. It sees just the children that are already listed, so the item must have been through
// EnsureChildren.
std::vector<std::string> ChildNames(QTreeWidgetItem* item) {
  std::vector<std::string> names;
  for (int i = 0; i < item->childCount(); ++i) names.push_back(item->child(i)->text(0).toStdString());
  return names;
}

class TreeTest : public ::testing::Test {
protected:
  CMainFrame* Frame() { return m_fx.Frame(); }
  CLeftView* Tree() { return m_fx.Frame()->GetLeftView(); }
  CQuorvinDoc* Doc() { return m_fx.Doc(); }

  // The filter takes effect when folders are listed, so setting the frame's member is not enough:
  // without the Refresh, items listed under the old filter would stay. Call this before taking
  // item pointers.
  void SetFilter(const std::string& filter) {
    Frame()->m_strFilter = filter;
    Tree()->Refresh();
  }
  // QImage::save picks the format from the file extension, so the name must end in one that Qt can
  // write, such as .png or .jpg.
  std::string Image(const std::string& name) {
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::darkYellow);
    const std::string path = m_dir.File(name);
    img.save(QString::fromStdString(path));
    return path;
  }
  // The folder's item in the tree, listed.
  QTreeWidgetItem* Folder(const std::string& path) {
    // A path without an item gives null and skips the listing. Child accepts that null, so a
    // failed lookup ends in a null item there too.
    QTreeWidgetItem* item = Tree()->FindPathItem(Tree()->topLevelItem(0), path);
    if (item) Tree()->EnsureChildren(item);
    return item;
  }
  // Compares item paths rather than the visible text, so the name may be relative to the test
  // directory or a full path.
  QTreeWidgetItem* Child(QTreeWidgetItem* folder, const std::string& name) {
    for (int i = 0; folder && i < folder->childCount(); ++i)
      if (Tree()->GetItemPath(folder->child(i)) == m_dir.File(name) ||
          Tree()->GetItemPath(folder->child(i)) == name)
        return folder->child(i);
    return nullptr;
  }
  std::string SelectedPath() { return Tree()->GetItemPath(Tree()->currentItem()); }

  // Members are built in this order and destroyed in reverse, so the directory is there before the
  // frame starts and outlives it.
  test::TempDir m_dir;
  test::FrameFixture m_fx;
};

}  // namespace

TEST_F(TreeTest, StartsWithTheDesktopAsTheOnlyRoot) {
  ASSERT_EQ(Tree()->topLevelItemCount(), 1);
  QTreeWidgetItem* root = Tree()->topLevelItem(0);
  EXPECT_EQ(root->text(0), "Desktop");
  // The desktop root is a virtual entry without a path, which is why GetItemPathOrText falls back
  // to the visible text.
  EXPECT_EQ(Tree()->GetItemPath(root), "");
  EXPECT_EQ(Tree()->GetItemPathOrText(root), "Desktop");
  EXPECT_FALSE(Tree()->m_bBusy);
  EXPECT_EQ(Tree()->m_strDesktopDir, Shell::DesktopDirectory());
  Tree()->EnsureChildren(root);
  // Computer and the home folder are the two fixed entries. Whatever lies in the desktop directory
  // may follow them, so the count has no upper limit here.
  ASSERT_GE(root->childCount(), 2);
  EXPECT_EQ(root->child(0)->text(0), "Computer");
  EXPECT_EQ(Tree()->GetItemPath(root->child(1)), Shell::HomeDirectory());
}

// Extensions are matched without regard to case, so c.TXT passes the text filter. README has no
// extension and passes only under the all-files pattern. Folders come before files under each
// filter.
TEST_F(TreeTest, FilterDecidesWhichFilesAreListed) {
  for (const char* f : {"a.jpg", "b.txt", "README", "c.TXT", ".hidden.txt"}) m_dir.Write(f, "x");
  m_dir.MakeDir("sub.d");
  m_dir.Write("sub.d/README", "x");
  m_dir.MakeDir("photos");
  const struct {
    std::string filter;
    std::vector<std::string> top;    // listed in the folder, in order
    std::vector<std::string> inSub;  // listed in sub.d
  } cases[] = {
      {BuildPatternList(FT_TEXT), {"photos", "sub.d", ".hidden.txt", "b.txt", "c.TXT"}, {}},
      {BuildPatternList(FT_IMAGE), {"photos", "sub.d", "a.jpg"}, {}},
      {ALL_FILES_PATTERN, {"photos", "sub.d", ".hidden.txt", "a.jpg", "b.txt", "c.TXT", "README"}, {"README"}},
  };
  for (const auto& c : cases) {
    SetFilter(c.filter);
    QTreeWidgetItem* folder = Folder(m_dir.Path());
    ASSERT_TRUE(folder) << c.filter;
    EXPECT_EQ(ChildNames(folder), c.top) << c.filter;
    // The name has a dot in it but is still a folder, so it is listed under each filter. It holds
    // just README, so its own list stays empty until the all-files pattern is set.
    QTreeWidgetItem* sub = Child(folder, "sub.d");
    ASSERT_TRUE(sub);
    Tree()->EnsureChildren(sub);
    EXPECT_EQ(ChildNames(sub), c.inSub) << c.filter;
  }
  // The same rule, asked directly: folders always pass, "*.*" passes everything.
  const std::string text = BuildPatternList(FT_TEXT);
  EXPECT_TRUE(CLeftView::ItemPassesFilter(m_dir.File("b.txt"), text));
  EXPECT_FALSE(CLeftView::ItemPassesFilter(m_dir.File("a.jpg"), text));
  EXPECT_FALSE(CLeftView::ItemPassesFilter(m_dir.File("README"), text));
  // The dot belongs to the directory part. The extension has to be looked for in the last element
  // only, and README has none.
  EXPECT_FALSE(CLeftView::ItemPassesFilter(m_dir.File("sub.d/README"), text));
  EXPECT_TRUE(CLeftView::ItemPassesFilter(m_dir.File("photos"), text));
  // A missing path passes as well, so a true result does not prove that there is a file.
  EXPECT_TRUE(CLeftView::ItemPassesFilter(m_dir.File("no-such-thing.bin"), text));
  EXPECT_TRUE(CLeftView::ItemPassesFilter(m_dir.File("README"), ALL_FILES_PATTERN));
}

TEST_F(TreeTest, HiddenEntriesAreDimmedAndFoldersCanBeExpanded) {
  m_dir.Write(".dot.txt", "x");
  m_dir.Write("plain.txt", "x");
  m_dir.MakeDir("folder");
  SetFilter(ALL_FILES_PATTERN);
  QTreeWidgetItem* folder = Folder(m_dir.Path());
  // Taken from the tree's own palette instead of a fixed colour, so the check follows the style in
  // use.
  const QColor dim = Tree()->palette().color(QPalette::Disabled, QPalette::Text);
  EXPECT_EQ(Child(folder, ".dot.txt")->foreground(0).color(), dim);
  EXPECT_NE(Child(folder, "plain.txt")->foreground(0).color(), dim);
  // ShowIndicator makes Qt draw the expand marker even on an item without children. An unlisted
  // folder needs it, or the user could not expand it to get it listed.
  EXPECT_EQ(Child(folder, "folder")->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  EXPECT_NE(Child(folder, "plain.txt")->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  EXPECT_FALSE(Child(folder, "plain.txt")->icon(0).isNull());
}

TEST_F(TreeTest, ExpandingTwiceListsOnceAndRecordsLiveOnlyWithTheirItems) {
  m_dir.Write("one.txt", "x");
  QTreeWidgetItem* folder = Folder(m_dir.Path());
  ASSERT_EQ(folder->childCount(), 1);
  // Written after the folder was listed, so a count that stays at 1 shows that neither
  // EnsureChildren nor collapsing and expanding lists the folder again.
  m_dir.Write("two.txt", "x");
  Tree()->EnsureChildren(folder);
  folder->setExpanded(false);
  folder->setExpanded(true);
  EXPECT_EQ(folder->childCount(), 1);
  // One record belongs to each tree item. A record that outlives its item makes the count too
  // high, and one freed early makes it too low.
  EXPECT_EQ(ShellItemData::LiveCount(), CountItems(Tree()->invisibleRootItem()));
  Tree()->Refresh();
  EXPECT_EQ(ShellItemData::LiveCount(), CountItems(Tree()->invisibleRootItem()));
  Tree()->clear();
  EXPECT_EQ(ShellItemData::LiveCount(), 0);
}

TEST_F(TreeTest, SelectPathUnderTheDesktopPrefersTheDesktopsOwnEntry) {
  const std::string desktop = Shell::DesktopDirectory();
  const std::string project = desktop + "/project";
  // This directory lies outside m_dir, so the test removes it itself at the end. If a project
  // entry is already there, mkdir fails and the test stops here.
  ASSERT_EQ(::mkdir(project.c_str(), 0755), 0);
  const std::string note = project + "/note.txt";
  { std::ofstream(note) << "hi"; }
  // New desktop entries show once the tree is listed again.
  Tree()->Refresh();

  // The project can be reached directly below the root or by way of Computer and the file system.
  // The parent check shows that the direct way wins.
  ASSERT_TRUE(Tree()->SelectPath(project));
  QTreeWidgetItem* item = Tree()->currentItem();
  EXPECT_EQ(SelectedPath(), project);
  EXPECT_EQ(item->parent(), Tree()->topLevelItem(0));

  // Outside the desktop directory the walk goes through Computer.
  ASSERT_TRUE(Tree()->SelectPath(m_dir.Path()));
  // Climbs until the grandparent is null, which leaves top as the direct child of the desktop root
  // through which the path was reached.
  QTreeWidgetItem* top = Tree()->currentItem();
  while (top->parent() && top->parent()->parent()) top = top->parent();
  EXPECT_EQ(top->text(0), "Computer");

  // The trailing slash is dropped even though the path names a file.
  ASSERT_TRUE(Tree()->SelectPath(note + "/"));
  EXPECT_EQ(SelectedPath(), note);
  EXPECT_EQ(Tree()->currentItem()->parent()->parent(), Tree()->topLevelItem(0));
  EXPECT_EQ(Frame()->ViewKind(), VIEW_TEXT);

  // A refused path must leave the selection alone. Stopping at the deepest folder found, here the
  // desktop directory, would change the current item and fail the comparison below.
  QTreeWidgetItem* before = Tree()->currentItem();
  EXPECT_FALSE(Tree()->SelectPath(desktop + "/missing"));
  EXPECT_FALSE(Tree()->SelectPath("relative/path"));
  EXPECT_EQ(Tree()->currentItem(), before);
  ::unlink(note.c_str());
  ::rmdir(project.c_str());
}

TEST_F(TreeTest, SelectingOpensFilesAndFoldersAndSetsTheStatus) {
  const std::string text = m_dir.Write("notes.txt", "one\ntwo\n");
  const std::string image = Image("pic.png");
  // No MakeDir comes before this, so Write has to create sub as well.
  m_dir.Write("sub/inner.txt", "x");

  ASSERT_TRUE(Tree()->SelectPath(text));
  EXPECT_EQ(Frame()->ViewKind(), VIEW_TEXT);
  EXPECT_EQ(Doc()->GetShownPath(), text);
  EXPECT_EQ(Tree()->m_strCurrentPath, text);
  EXPECT_EQ(Tree()->GetSelectedPath(), text);
  EXPECT_EQ(Frame()->GetStatusText(0), BuildFileInfoText(text).text);
  // The application remembers the folder of the opened file, while the tree's m_strCurrentPath
  // holds the file itself.
  EXPECT_EQ(AfxGetQuorvinApp()->m_strLastPath, m_dir.Path());

  ASSERT_TRUE(Tree()->SelectPath(image));
  EXPECT_EQ(Frame()->ViewKind(), VIEW_IMAGE);
  EXPECT_EQ(Doc()->m_strMediaPath, image);

  ASSERT_TRUE(Tree()->SelectPath(m_dir.File("sub")));
  EXPECT_EQ(Frame()->ViewKind(), VIEW_FOLDER);
  EXPECT_EQ(Tree()->m_strCurrentPath, m_dir.File("sub"));
  ASSERT_EQ(g_folderItems->size(), 1u);
  EXPECT_EQ((*g_folderItems)[0]->szPath, m_dir.File("sub/inner.txt"));
  EXPECT_EQ((*g_folderItems)[0]->szName, "inner.txt");
  // Each row points back to its tree item, so opening a folder must also list its children in the
  // tree. Here nothing else has expanded sub.
  EXPECT_EQ((*g_folderItems)[0]->hItem, Tree()->currentItem()->child(0));
  EXPECT_FALSE((*g_folderItems)[0]->hIcon.isNull());

  // Virtual entries show their children and leave the current path alone.
  Tree()->setCurrentItem(Tree()->topLevelItem(0)->child(0));
  EXPECT_EQ(Frame()->ViewKind(), VIEW_FOLDER);
  EXPECT_EQ(Tree()->m_strCurrentPath, m_dir.File("sub"));
  ASSERT_FALSE(g_folderItems->empty());
  // The rows now come from Computer, whose first entry is the root of the file system.
  EXPECT_EQ((*g_folderItems)[0]->szPath, "/");
}

TEST_F(TreeTest, ReselectingTheShownFileDoesNotReload) {
  const std::string text = m_dir.Write("notes.txt", "one\n");
  ASSERT_TRUE(Tree()->SelectPath(text));
  ASSERT_EQ(Doc()->m_nLineCount, 1);
  { std::ofstream(text) << "one\ntwo\nthree\n"; }
  // OpenItem works on m_itemNew, so the test sets it by hand. Making the same item current again
  // would not do, as Qt sends no change signal for that. The file has three lines on disk by now,
  // so a count of 1 means it was not read again.
  Tree()->m_itemNew = Tree()->currentItem();
  Tree()->OpenItem(false);
  EXPECT_EQ(Doc()->m_nLineCount, 1);
}

TEST_F(TreeTest, OddNamesAndVanishedFilesNeitherCrashNorLoseTheirBytes) {
  SetFilter(ALL_FILES_PATTERN);
  // The bytes FF and FE are not valid UTF-8, so a plain trip through QString would replace them
  // and the path would no longer match. The comparisons below work on the raw bytes of
  // std::string.
  const std::vector<std::string> names = {"sp ace.txt", "quo'te\".txt", "new\nline.txt", "bad\xff\xfe.txt"};
  for (const std::string& n : names) m_dir.Write(n, "text");
  ASSERT_EQ(::symlink("nowhere.txt", m_dir.File("broken.txt").c_str()), 0);
  for (const std::string& n : names) {
    ASSERT_TRUE(Tree()->SelectPath(m_dir.File(n))) << n;
    EXPECT_EQ(SelectedPath(), m_dir.File(n));
    EXPECT_EQ(Doc()->GetShownPath(), m_dir.File(n));
    EXPECT_EQ(Frame()->ViewKind(), VIEW_TEXT);
  }
  // A broken link and a file removed after listing open as empty folders.
  ASSERT_TRUE(Tree()->SelectPath(m_dir.File("broken.txt")));
  EXPECT_EQ(Frame()->ViewKind(), VIEW_FOLDER);
  const std::string gone = m_dir.Write("gone.txt", "x");
  Tree()->Refresh();
  QTreeWidgetItem* folder = Folder(m_dir.Path());
  QTreeWidgetItem* item = Child(folder, "gone.txt");
  ASSERT_TRUE(item);
  // Opening the vanished file must not make it the current path, so the value is kept for
  // comparison.
  const std::string current = Tree()->m_strCurrentPath;
  ::unlink(gone.c_str());
  // Selects the item from the earlier listing directly, so the tree has to open an entry whose
  // file is already gone.
  Tree()->setCurrentItem(item);
  EXPECT_EQ(Frame()->ViewKind(), VIEW_FOLDER);
  EXPECT_EQ(Tree()->m_strCurrentPath, current);
  EXPECT_TRUE(g_folderItems->empty());
}

// A failed listing must not mark the folder as listed. If it did, the expand marker would go away
// and a later EnsureChildren would do nothing.
TEST_F(TreeTest, FoldersThatCannotBeListedStayExpandable) {
  const std::string locked = m_dir.MakeDir("locked");
  m_dir.Write("locked/inside.txt", "x");
  const std::string doomed = m_dir.MakeDir("doomed");
  QTreeWidgetItem* folder = Folder(m_dir.Path());
  QTreeWidgetItem* doomedItem = Child(folder, "doomed");
  ASSERT_TRUE(doomedItem);
  ::rmdir(doomed.c_str());
  Tree()->EnsureChildren(doomedItem);
  EXPECT_EQ(doomedItem->childCount(), 0);
  EXPECT_EQ(doomedItem->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

  ::chmod(m_dir.Path().c_str(), 0755);
  ::chmod(locked.c_str(), 0);
  QTreeWidgetItem* lockedItem = Child(folder, "locked");
  {
    // Mode 0 does not keep root from reading a directory, so the listing is tried as an ordinary
    // user. The parent directory was opened to 0755 above so that this user can still get to the
    // locked one.
    test::AsOrdinaryUser user;
    ASSERT_TRUE(user.Active());
    Tree()->EnsureChildren(lockedItem);
  }
  EXPECT_EQ(lockedItem->childCount(), 0);
  EXPECT_EQ(lockedItem->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  // Once readable, expanding again lists it.
  ::chmod(locked.c_str(), 0755);
  // Uses the same item without a Refresh, so it works only if the failed attempt left the item
  // unlisted.
  Tree()->EnsureChildren(lockedItem);
  EXPECT_EQ(lockedItem->childCount(), 1);
}

TEST_F(TreeTest, NavigationWalksTheViewableSiblings) {
  SetFilter(ALL_FILES_PATTERN);
  Image("a.jpg");
  m_dir.Write("b.exe", "MZ");
  Image("c.png");
  m_dir.Write("d.txt", "text");
  // The folder lists a.jpg, b.exe, c.png and d.txt, and b.exe is skipped as not viewable. From
  // c.png the previous file is therefore a.jpg and the next d.txt. First and last give no answer
  // when the selection is already there, so a.jpg has no first and d.txt no last. Starting from
  // b.exe still works.
  const struct {
    std::string selected;
    std::string first, prev, next, last;  // "" = no answer
  } cases[] = {
      {"c.png", "a.jpg", "a.jpg", "d.txt", "d.txt"},
      {"d.txt", "a.jpg", "c.png", "", ""},
      {"a.jpg", "", "", "c.png", "d.txt"},
      {"b.exe", "a.jpg", "a.jpg", "c.png", "d.txt"},
  };
  // Turns a null item into an empty string, which is how the table writes no answer.
  auto name = [&](QTreeWidgetItem* item) { return item ? GetFileNameOfPath(Tree()->GetItemPath(item)) : std::string(); };
  for (const auto& c : cases) {
    ASSERT_TRUE(Tree()->SelectPath(m_dir.File(c.selected)));
    EXPECT_EQ(name(Tree()->GetFirstFileItem()), c.first) << c.selected;
    EXPECT_EQ(name(Tree()->GetPrevFileItem()), c.prev) << c.selected;
    EXPECT_EQ(name(Tree()->GetNextFileItem()), c.next) << c.selected;
    EXPECT_EQ(name(Tree()->GetLastFileItem()), c.last) << c.selected;
    // A command is enabled exactly when the tree has an item for it to go to.
    EXPECT_EQ(Frame()->QueryCommand(ID_FILE_FIRST).bEnabled, !c.first.empty());
    EXPECT_EQ(Frame()->QueryCommand(ID_FILE_NEXT).bEnabled, !c.next.empty());
    EXPECT_EQ(Frame()->QueryCommand(ID_FILE_LAST).bEnabled, !c.last.empty());
  }

  // The commands move the selection, which opens the file.
  ASSERT_TRUE(Tree()->SelectPath(m_dir.File("c.png")));
  EXPECT_TRUE(Frame()->ExecuteCommand(ID_FILE_NEXT));
  EXPECT_EQ(SelectedPath(), m_dir.File("d.txt"));
  EXPECT_EQ(Frame()->ViewKind(), VIEW_TEXT);
  // The last file is selected, so the command has no target and reports false.
  EXPECT_FALSE(Frame()->ExecuteCommand(ID_FILE_NEXT));
  EXPECT_TRUE(Frame()->ExecuteCommand(ID_FILE_FIRST));
  EXPECT_EQ(SelectedPath(), m_dir.File("a.jpg"));
  EXPECT_EQ(Frame()->ViewKind(), VIEW_IMAGE);
  Tree()->SelectLastFile();
  EXPECT_EQ(SelectedPath(), m_dir.File("d.txt"));
  Tree()->SelectPrevFile();
  EXPECT_EQ(SelectedPath(), m_dir.File("c.png"));

  // Up selects the folder.
  EXPECT_TRUE(Frame()->QueryCommand(ID_FILE_UP).bEnabled);
  EXPECT_TRUE(Frame()->ExecuteCommand(ID_FILE_UP));
  EXPECT_EQ(SelectedPath(), m_dir.Path());
  EXPECT_EQ(Frame()->ViewKind(), VIEW_FOLDER);
  // The desktop root has no parent, so there is nothing for Up to select.
  Tree()->setCurrentItem(Tree()->topLevelItem(0));
  EXPECT_FALSE(Frame()->QueryCommand(ID_FILE_UP).bEnabled);
}

// Navigation judges entries by name, while opening looks at what is on the disk. The order is
// x.jpg, a.jpg, c.png, so from c.png the first file is the folder x.jpg and the previous one is
// a.jpg.
TEST_F(TreeTest, AFolderNamedLikeAnImageCountsAsAFileButOpensAsAFolder) {
  SetFilter(ALL_FILES_PATTERN);
  m_dir.MakeDir("x.jpg");
  Image("a.jpg");
  Image("c.png");
  ASSERT_TRUE(Tree()->SelectPath(m_dir.File("c.png")));
  // Folders come first, so the folder is the first "file".
  QTreeWidgetItem* first = Tree()->GetFirstFileItem();
  EXPECT_EQ(Tree()->GetItemPath(first), m_dir.File("x.jpg"));
  EXPECT_EQ(Tree()->GetItemPath(Tree()->GetPrevFileItem()), m_dir.File("a.jpg"));
  Tree()->SelectFirstFile();
  EXPECT_EQ(Frame()->ViewKind(), VIEW_FOLDER);
  EXPECT_EQ(Tree()->m_strCurrentPath, m_dir.File("x.jpg"));
  EXPECT_EQ(Tree()->GetItemPath(Tree()->GetNextFileItem()), m_dir.File("a.jpg"));
}

TEST_F(TreeTest, ShortcutsMoveTheSelectionToTheirWorkingFolder) {
  SetFilter(ALL_FILES_PATTERN);
  const std::string target = m_dir.MakeDir("work dir");
  m_dir.Write("work dir/inside.txt", "x");
  m_dir.Write("go.desktop", "[Desktop Entry]\nType=Application\nName=Go\nExec=true\nPath=" + target + "\n");
  m_dir.Write("nowhere.desktop", "[Desktop Entry]\nType=Application\nName=No\nExec=true\n");
  const std::string other = m_dir.MakeDir("other");
  m_dir.Write("go.lnk", test::MakeLink({true, true, true, u"Desc", std::u16string(other.begin(), other.end()), u""}));

  ASSERT_TRUE(Tree()->SelectPath(m_dir.File("go.lnk")));
  EXPECT_EQ(SelectedPath(), other);
  ASSERT_TRUE(Tree()->SelectPath(m_dir.File("go.desktop")));
  EXPECT_EQ(SelectedPath(), target);
  EXPECT_EQ(Frame()->ViewKind(), VIEW_FOLDER);
  EXPECT_EQ(Tree()->m_strCurrentPath, target);

  // Without a working folder the selection stays on the shortcut and nothing opens.
  const std::string shown = Doc()->GetShownPath();
  ASSERT_TRUE(Tree()->SelectPath(m_dir.File("nowhere.desktop")));
  EXPECT_EQ(SelectedPath(), m_dir.File("nowhere.desktop"));
  EXPECT_EQ(Tree()->m_strCurrentPath, target);
  EXPECT_EQ(Doc()->GetShownPath(), shown);

  // Shortcuts naming each other, or themselves, are not followed round: the selection stays.
  const std::string ping = m_dir.File("ping.desktop"), pong = m_dir.File("pong.lnk"), self = m_dir.File("self.desktop");
  auto desktop = [](const std::string& path) { return "[Desktop Entry]\nType=Application\nName=P\nExec=true\nPath=" + path + "\n"; };
  m_dir.Write("ping.desktop", desktop(pong));
  m_dir.Write("pong.lnk", test::MakeLink({true, true, true, u"Desc", std::u16string(ping.begin(), ping.end()), u""}));
  m_dir.Write("self.desktop", desktop(self));
  Tree()->Refresh();
  for (const std::string& start : {ping, pong, self}) {
    ASSERT_TRUE(Tree()->SelectPath(start)) << start;
    EXPECT_EQ(SelectedPath(), start);
    EXPECT_EQ(Doc()->GetShownPath(), shown);
  }
}

TEST_F(TreeTest, RefreshReselectsAndReopensTheCurrentPath) {
  m_dir.Write("sub/one.txt", "x");
  ASSERT_TRUE(Tree()->SelectPath(m_dir.File("sub")));
  QTreeWidgetItem* old = Tree()->currentItem();
  m_dir.Write("sub/two.txt", "x");
  // Emptied by hand, so the two rows found after the Refresh can only come from the folder being
  // opened again.
  g_folderItems->clear();
  Tree()->Refresh();
  QTreeWidgetItem* now = Tree()->currentItem();
  ASSERT_TRUE(now);
  // The old pointer serves as an address to compare with and must not be followed, because its
  // item was replaced.
  EXPECT_NE(now, old);
  EXPECT_EQ(SelectedPath(), m_dir.File("sub"));
  EXPECT_EQ(ChildNames(now), (std::vector<std::string>{"one.txt", "two.txt"}));
  ASSERT_EQ(g_folderItems->size(), 2u);
  // The rows must point at the new items. A row kept from before the Refresh would still hold the
  // old one.
  EXPECT_EQ((*g_folderItems)[1]->hItem, now->child(1));

  // The frame's filter commands refresh too; a file stays selected.
  const std::string text = m_dir.File("sub/one.txt");
  ASSERT_TRUE(Tree()->SelectPath(text));
  EXPECT_TRUE(Frame()->ExecuteCommand(ID_FILTER_TEXT));
  EXPECT_EQ(SelectedPath(), text);
  EXPECT_TRUE(Frame()->ExecuteCommand(ID_VIEW_REFRESH));
  EXPECT_EQ(SelectedPath(), text);
}

TEST_F(TreeTest, TabOrShiftHandsTheKeyboardToTheRightPane) {
  const std::string text = m_dir.Write("t.txt", "x");
  const std::string image = Image("shot.png");
  ASSERT_TRUE(Tree()->SelectPath(text));
  // Qt gives keyboard focus only to widgets in the active window, so the focus checks depend on
  // this call.
  QApplication::setActiveWindow(Frame());
  // Tab, Shift on its own and an arrow with Shift held all hand over the focus. The selection must
  // stay, so the arrow may not also move it.
  for (auto [key, mods] : {std::pair{Qt::Key_Tab, Qt::NoModifier}, std::pair{Qt::Key_Shift, Qt::ShiftModifier},
                           std::pair{Qt::Key_Down, Qt::ShiftModifier}}) {
    Tree()->setFocus();
    test::ProcessEvents();
    ASSERT_TRUE(Tree()->hasFocus());
    QTest::keyClick(Tree(), key, mods);
    EXPECT_TRUE(Frame()->GetRightView()->Widget()->hasFocus()) << key;
    EXPECT_EQ(SelectedPath(), text);
  }
  // Plain arrows move the selection, which opens the next entry.
  Tree()->setFocus();
  QTest::keyClick(Tree(), Qt::Key_Up);
  EXPECT_NE(SelectedPath(), text);

  // Escape leaves full screen.
  ASSERT_TRUE(Tree()->SelectPath(image));
  ASSERT_TRUE(Frame()->ExecuteCommand(ID_VIEW_FULLSCREEN));
  ASSERT_TRUE(Frame()->IsFullScreen());
  QTest::keyClick(Tree(), Qt::Key_Escape);
  EXPECT_FALSE(Frame()->IsFullScreen());
}

TEST_F(TreeTest, OpenCommandFollowsTheContextItem) {
  const std::string text = m_dir.Write("t.txt", "x");
  m_dir.MakeDir("dir");
  QTreeWidgetItem* folder = Folder(m_dir.Path());
  CCmdUI ui;
  ui.nID = ID_TREE_OPEN;
  // HandlesCommand tells only whether the command belongs to the tree. Whether it can run now
  // comes from OnUpdateCommand, which needs a context item that is a file: none and a folder both
  // leave it disabled.
  EXPECT_TRUE(Tree()->HandlesCommand(ID_TREE_OPEN));
  EXPECT_TRUE(Tree()->HandlesCommand(ID_TREE_SHELL_OPEN));
  EXPECT_FALSE(Tree()->HandlesCommand(ID_FILE_NEXT));
  ASSERT_TRUE(Tree()->OnUpdateCommand(ui));
  EXPECT_FALSE(ui.bEnabled);
  Tree()->m_hContextItem = Child(folder, "dir");
  Tree()->OnUpdateCommand(ui);
  EXPECT_FALSE(ui.bEnabled);
  Tree()->m_hContextItem = Child(folder, "t.txt");
  Tree()->OnUpdateCommand(ui);
  EXPECT_TRUE(ui.bEnabled);
  // Works on the context item, which becomes the selection only through this command.
  Tree()->OnCommand(ID_TREE_OPEN);
  EXPECT_EQ(SelectedPath(), text);
  EXPECT_EQ(Doc()->GetShownPath(), text);
}

TEST_F(TreeTest, ScriptingStateNamesTheSelection) {
  const std::string text = m_dir.Write("state \xff.txt", "x");
  SetFilter(ALL_FILES_PATTERN);
  ASSERT_TRUE(Tree()->SelectPath(text));
  QJsonObject state;
  Tree()->ContributeState(state);
  const QJsonObject tree = state["tree"].toObject();
  // JSON text is Unicode and cannot carry the byte FF, so the expected value is decoded the same
  // lossy way, with a replacement character in its place.
  EXPECT_EQ(tree["selectedPath"].toString(), QString::fromUtf8(QByteArray::fromStdString(text)));
  EXPECT_EQ(tree["currentPath"].toString(), tree["selectedPath"].toString());
  EXPECT_EQ(tree["selectedText"].toString(), Tree()->currentItem()->text(0));
}
