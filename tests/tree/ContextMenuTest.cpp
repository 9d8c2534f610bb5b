#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

#include "TestSupport.h"
#include "app/FileTypes.h"
#include "app/QuorvinApp.h"
#include "frame/MainFrame.h"
#include "platform/shell/ShellCommands.h"
#include "resources/CommandIds.h"
#include "text/QuorvinDoc.h"
#include "tree/FilePropertiesDialog.h"
#include "tree/LeftView.h"
#include "tree/ShellContextMenu.h"

using Shell::ShellCommand;

namespace {

// XDG_DATA_HOME must be set before the program starts: getenv returns null for a missing variable,
// and a std::string cannot be built from null.
std::string DataHome() { return std::getenv("XDG_DATA_HOME"); }
std::string ViewerMarker() { return DataHome() + "/viewer-ran"; }

// An application of our own for plain text, registered before anything asks GIO for one:
// it records the file it was started on.
class ViewerApplication : public ::testing::Environment {
public:
  void SetUp() override {
    const std::string apps = DataHome() + "/applications";
    QDir().mkpath(QString::fromStdString(apps));
    const std::string script = DataHome() + "/viewer.sh";
    // The script writes to a .tmp name and renames it, so the marker exists only once its content
    // is complete and waiting for its existence is enough. printf '%s' adds no newline, so the
    // content can be compared with the path directly. The temporary stream closes at the end of
    // the statement, before chmod.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << ViewerMarker() << ".tmp' && mv '" << ViewerMarker()
                          << ".tmp' '" << ViewerMarker() << "'\n";
    ::chmod(script.c_str(), 0755);
    // %f hands the script one local path as $1. The Name is what the tests look for in the Open
    // With pop-up.
    std::ofstream(apps + "/quorvin-test-viewer.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test Viewer\nExec=" << script << " %f\nMimeType=text/plain;\n";
    // The index the desktop's installers keep of which application takes which type.
    std::ofstream(apps + "/mimeinfo.cache") << "[MIME Cache]\ntext/plain=quorvin-test-viewer.desktop;\n";
  }
};
// Runs during static initialisation, so the environment is known before the first test. googletest
// takes ownership of the object and deletes it.
const auto* const g_viewer = ::testing::AddGlobalTestEnvironment(new ViewerApplication);

// Three commands, one of them inside a pop-up, plus a separator. Only commands take a number, in
// reading order: open 20000, openwith 20001, delete 20002.
std::vector<ShellCommand> SampleCommands() {
  return {
      {ShellCommand::Command, "open", "&Open", "open help", "", {}},
      {ShellCommand::Popup, "", "Open Wit&h", "", "", {{ShellCommand::Command, "openwith", "Viewer", "viewer help", "v", {}}}},
      {ShellCommand::Separator, "", "", "", "", {}},
      {ShellCommand::Command, "delete", "Move to &Trash", "trash help", "", {}},
  };
}

// Texts of a menu in a compact form: "-" separators, "[...]" pop-ups, "#id" numbers.
std::string Describe(const ContextMenuItems& items) {
  std::string out;
  for (const ContextMenuItem& i : items) {
    if (!out.empty()) out += " | ";
    switch (i.kind) {
      case ContextMenuItem::Separator: out += "-"; break;
      // The children go through the same function, giving for example "Open Wit&h [Viewer#20001]".
      // A pop-up's own number is left out.
      case ContextMenuItem::Popup: out += i.text + " [" + Describe(i.children) + "]"; break;
      case ContextMenuItem::Command:
        out += i.text + "#" + std::to_string(i.id) + (i.enabled ? "" : "(off)");
        break;
    }
  }
  return out;
}

}  // namespace

// With ctrl the desktop's commands go into a &Shell pop-up followed by a separator; without it
// they are appended inline. When there are no commands, ctrl yields a disabled (empty) entry and
// the plain menu just ends after its separator.
TEST(ShellContextMenu, MergesTheDesktopsCommandsInlineOrUnderShell) {
  const struct {
    bool japanese;
    bool ctrl;
    bool commands;
    std::string expected;
  } cases[] = {
      {false, false, true,
       "Open#32819 | - | &Open#20000 | Open Wit&h [Viewer#20001] | - | Move to &Trash#20002"},
      {false, true, true,
       "Open#32819 | - | &Shell [&Open#20000 | Open Wit&h [Viewer#20001] | - | Move to &Trash#20002] | -"},
      {false, true, false, "Open#32819 | - | &Shell [(empty)#32777(off)] | -"},
      {false, false, false, "Open#32819 | -"},
      {true, false, true,
       "一括変換 ...#32838 | - | 最新の情報に更新(&R)\tF5#32787 | - | &Open#20000 | Open Wit&h [Viewer#20001] | - | "
       "Move to &Trash#20002"},
      {true, true, false, "一括変換 ...#32838 | - | 最新の情報に更新(&R)\tF5#32787 | - | &Shell [(empty)#32777(off)] | -"},
  };
  for (const auto& c : cases) {
    CShellContextMenu handler;
    // The return value tells whether there was at least one command to merge.
    EXPECT_EQ(handler.SetShellCommands("/x", c.commands ? SampleCommands() : std::vector<ShellCommand>{}), c.commands);
    const ContextMenuItems menu = handler.BuildMenu(LeftFileMenuResource(c.japanese), c.ctrl);
    EXPECT_EQ(Describe(menu), c.expected) << c.japanese << c.ctrl << c.commands;
    // The range is inclusive: three commands span SHELL_CMD_FIRST to SHELL_CMD_FIRST + 2. Without
    // commands both ends are 0.
    EXPECT_EQ(handler.m_nFirstId, c.commands ? SHELL_CMD_FIRST : 0u);
    EXPECT_EQ(handler.m_nLastId, c.commands ? SHELL_CMD_FIRST + 2 : 0u);
  }
}

TEST(ShellContextMenu, HelpTextsAndVerbsByNumber) {
  CShellContextMenu handler;
  handler.SetShellCommands("/x", SampleCommands());
  handler.BuildMenu(LeftFileMenuResource(false), false);
  EXPECT_EQ(handler.GetShellVerb(20000), "open");
  EXPECT_EQ(handler.GetShellVerb(20001), "openwith");
  EXPECT_EQ(handler.GetShellHelpText(20001), "viewer help");
  EXPECT_EQ(handler.GetShellVerb(20002), "delete");
  // One past the last number and one before the first: both give an empty verb, and invoking a
  // number outside the range returns false.
  EXPECT_EQ(handler.GetShellVerb(20003), "");
  EXPECT_EQ(handler.GetShellVerb(19999), "");
  EXPECT_FALSE(handler.InvokeShellCommand(20003, nullptr));

  // The menu widget carries the numbers and shows help texts as status tips.
  const auto menu = CreateMenuFromItems(handler.BuildMenu(LeftFileMenuResource(false), false), nullptr);
  std::vector<int> ids;
  QString popupTip;
  // Only the top level is visited, so 20001, which sits inside the pop-up, is missing from the
  // expected numbers.
  for (QAction* a : menu->actions()) {
    if (a->menu()) popupTip = a->statusTip();
    else if (!a->isSeparator()) ids.push_back(a->data().toInt());
  }
  EXPECT_EQ(ids, (std::vector<int>{ID_TREE_OPEN, 20000, 20002}));
  // The sample pop-up has an empty help text of its own; its tip comes from the entry inside it.
  EXPECT_EQ(popupTip, "viewer help");
  EXPECT_EQ(menu->actions().last()->statusTip(), "trash help");
}

namespace {

class ContextTest : public ::testing::Test {
protected:
  CLeftView* Tree() { return m_fx.Frame()->GetLeftView(); }
  QTreeWidgetItem* Item(const std::string& path) {
    QTreeWidgetItem* item = Tree()->FindPathItem(Tree()->topLevelItem(0), path);
    return item;
  }
  // Searches depth first and compares the whole text, including the & of the mnemonic. The result
  // points into items, so the list must outlive it.
  const ContextMenuItem* FindByText(const ContextMenuItems& items, const std::string& text) {
    for (const ContextMenuItem& i : items) {
      if (i.text == text) return &i;
      if (const ContextMenuItem* c = FindByText(i.children, text)) return c;
    }
    return nullptr;
  }
  // 0 means that no entry has this text.
  unsigned IdOf(const ContextMenuItems& items, const std::string& text) {
    const ContextMenuItem* i = FindByText(items, text);
    return i ? static_cast<unsigned>(i->id) : 0;
  }

  // Declared before the frame so that it is destroyed after it: the folder still exists while the
  // frame shuts down.
  test::TempDir m_dir;
  test::FrameFixture m_fx;
};

}  // namespace

TEST_F(ContextTest, FilesGetTheDesktopsCommandsVirtualEntriesNone) {
  const std::string text = m_dir.Write("a.txt", "hello");
  const ContextMenuItems menu = Tree()->BuildContextMenu(Item(text), false);
  EXPECT_EQ(Tree()->m_hContextItem, Item(text));
  for (const char* t : {"Open", "&Copy", "Move to &Trash", "P&roperties", "Open Wit&h", "Test Viewer"})
    EXPECT_TRUE(FindByText(menu, t)) << t << " in " << Describe(menu);
  EXPECT_TRUE(FindByText(menu, "Open")->enabled);
  EXPECT_EQ(FindByText(menu, "&Shell"), nullptr);
  // "Open" once: the desktop's default open is named after its application.
  std::function<int(const ContextMenuItems&)> opens = [&](const ContextMenuItems& items) {
    int n = 0;
    for (const ContextMenuItem& i : items) n += QString::fromStdString(i.text).remove('&') == "Open" ? 1 : opens(i.children);
    return n;
  };
  EXPECT_EQ(opens(menu), 1) << Describe(menu);
  EXPECT_TRUE(FindByText(menu, "&Open with Test Viewer")) << Describe(menu);

  // A folder's "Open" (view it) is disabled; the home folder is never offered to the trash.
  const ContextMenuItems dirMenu = Tree()->BuildContextMenu(Item(m_dir.Path()), true);
  EXPECT_FALSE(FindByText(dirMenu, "Open")->enabled);
  EXPECT_TRUE(FindByText(FindByText(dirMenu, "&Shell")->children, "&Copy"));
  Tree()->EnsureChildren(Tree()->topLevelItem(0));
  const ContextMenuItems homeMenu = Tree()->BuildContextMenu(Tree()->topLevelItem(0)->child(1), false);
  EXPECT_FALSE(FindByText(homeMenu, "Move to &Trash"));

  const ContextMenuItems computer = Tree()->BuildContextMenu(Tree()->topLevelItem(0)->child(0), true);
  EXPECT_EQ(Describe(computer), "Open#32819(off) | - | &Shell [(empty)#32777(off)] | -");
}

TEST_F(ContextTest, DeleteMovesToTheTrashAndSelectsTheNeighbour) {
  const std::string a = m_dir.Write("a.txt", "a");
  const std::string b = m_dir.Write("b.txt", "keep me");
  const std::string c = m_dir.Write("c.txt", "c");
  // The middle file of three has a neighbour on both sides, which shows that the next one, c.txt,
  // is preferred.
  ASSERT_TRUE(Tree()->SelectPath(b));
  const ContextMenuItems menu = Tree()->BuildContextMenu(Tree()->currentItem(), false);
  const unsigned del = IdOf(menu, "Move to &Trash");
  ASSERT_NE(del, 0u);
  Tree()->OnContextCommand(static_cast<int>(del));

  EXPECT_NE(::access(b.c_str(), F_OK), 0);
  const std::string trashed = DataHome() + "/Trash/files/b.txt";
  EXPECT_EQ(test::ReadFile(trashed), "keep me");
  EXPECT_EQ(Tree()->GetItemPath(Tree()->currentItem()), c);
  EXPECT_EQ(Tree()->m_strCurrentPath, c);
  QTreeWidgetItem* folder = Tree()->currentItem()->parent();
  // The entry has left the tree as well as the disk.
  ASSERT_EQ(folder->childCount(), 2);
  EXPECT_EQ(Tree()->GetItemPath(folder->child(0)), a);

  // The last entry falls back to the previous one.
  Tree()->BuildContextMenu(Tree()->currentItem(), false);
  // The number from the first menu is used again, since the menu for another text file in the same
  // folder has the same commands in the same order.
  Tree()->OnContextCommand(static_cast<int>(del));
  EXPECT_EQ(Tree()->GetItemPath(Tree()->currentItem()), a);
  ::unlink(trashed.c_str());
}

TEST_F(ContextTest, CopyPutsTheFileOnTheClipboard) {
  const std::string path = m_dir.Write("with space.txt", "x");
  const ContextMenuItems menu = Tree()->BuildContextMenu(Item(path), false);
  Tree()->OnContextCommand(static_cast<int>(IdOf(menu, "&Copy")));
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(data);
  ASSERT_EQ(data->urls().size(), 1);
  EXPECT_EQ(QFile::encodeName(data->urls()[0].toLocalFile()).toStdString(), path);
  EXPECT_EQ(data->text().toStdString(), path);
  // GNOME file managers read this format: the operation on the first line, then the file URLs.
  EXPECT_TRUE(data->data("x-special/gnome-copied-files").startsWith("copy\nfile://"));
  EXPECT_EQ(::access(path.c_str(), F_OK), 0);
}

TEST_F(ContextTest, OpenWithStartsTheApplicationOnTheFile) {
  ::unlink(ViewerMarker().c_str());
  const std::string path = m_dir.Write("it's here.txt", "x");
  const ContextMenuItems menu = Tree()->BuildContextMenu(Item(path), false);
  const unsigned id = IdOf(menu, "Test Viewer");
  ASSERT_NE(id, 0u);
  EXPECT_EQ(Tree()->ContextMenuHandler().GetShellHelpText(id), "Opens the item with Test Viewer.");
  Tree()->OnContextCommand(static_cast<int>(id));
  ASSERT_TRUE(test::WaitUntil([] { return ::access(ViewerMarker().c_str(), F_OK) == 0; }));
  EXPECT_EQ(test::ReadFile(ViewerMarker()), path);
}

TEST_F(ContextTest, PropertiesShowNameTypeSizeAndRights) {
  const std::string path = m_dir.Write("p.txt", "12345");
  ::chmod(path.c_str(), 0640);
  const auto rows = Shell::FileProperties(path, false);
  // Looking up a label that is absent gives an empty string, so the expectation fails without a
  // crash.
  std::map<std::string, std::string> byLabel(rows.begin(), rows.end());
  EXPECT_EQ(byLabel["Name"], "p.txt");
  EXPECT_EQ(byLabel["Location"], m_dir.Path());
  EXPECT_EQ(byLabel["Size"], "5 bytes");
  // 640 is 6 for the owner (rw-), 4 for the group (r--) and 0 for others (---).
  EXPECT_EQ(byLabel["Permissions"], "-rw-r----- (640)");
  EXPECT_NE(byLabel["Type"].find("text/plain"), std::string::npos);
  EXPECT_TRUE(Shell::FileProperties(m_dir.File("gone"), false).empty());

  const ContextMenuItems menu = Tree()->BuildContextMenu(Item(path), false);
  Tree()->OnContextCommand(static_cast<int>(IdOf(menu, "P&roperties")));
  // The dialog is a descendant of the frame and still open after OnContextCommand has returned, so
  // the command does not block until it is closed.
  auto* dialog = m_fx.Frame()->findChild<CFilePropertiesDialog*>("filePropertiesDialog");
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowTitle(), "p.txt Properties");
  dialog->close();
}

TEST_F(ContextTest, ProgramItemsRunTheirCommands) {
  const std::string path = m_dir.Write("open me.txt", "x");
  Tree()->BuildContextMenu(Item(path), false);
  Tree()->OnContextCommand(ID_TREE_OPEN);
  EXPECT_EQ(m_fx.Doc()->GetShownPath(), path);
  EXPECT_EQ(Tree()->GetItemPath(Tree()->currentItem()), path);
  // Refreshing replaces the tree's items, so this pointer is compared by address afterwards and
  // not dereferenced.
  QTreeWidgetItem* before = Tree()->currentItem();
  Tree()->OnContextCommand(ID_VIEW_REFRESH);
  EXPECT_NE(Tree()->currentItem(), before);
  EXPECT_EQ(Tree()->GetItemPath(Tree()->currentItem()), path);
}

TEST_F(ContextTest, HighlightedItemsShowTheirHelpInTheStatusBar) {
  const std::string path = m_dir.Write("h.txt", "x");
  const ContextMenuItems items = Tree()->BuildContextMenu(Item(path), false);
  const auto menu = CreateMenuFromItems(items, m_fx.Frame());
  const unsigned copy = IdOf(items, "&Copy");
  for (QAction* a : menu->actions()) {
    if (a->data().toUInt() != copy) continue;
    a->showStatusText();
    EXPECT_EQ(m_fx.Frame()->GetStatusText(0), Tree()->ContextMenuHandler().GetShellHelpText(copy));
  }
  // Repeats the check with the literal text outside the loop, so the test also fails if no entry
  // matched and the loop compared nothing.
  EXPECT_EQ(m_fx.Frame()->GetStatusText(0), "Copies the item to the clipboard.");
}
