#pragma once
// The explorer tree: the desktop's namespace with folders and the files that pass the
// frame's filter. Selecting an item opens it; children are listed the first time an item
// is expanded, selected or passed on the way to a path.

#include <QTreeWidget>
#include <memory>
#include <string>

#include "frame/ViewBase.h"
#include "platform/shell/ShellNamespace.h"
#include "tree/ShellContextMenu.h"

// What the tree knows of one entry; owned by its tree item and released with it.
struct ShellItemData {
  ShellItemData(std::shared_ptr<Shell::ShellFolder> parent, Shell::ShellEntry e);
  ~ShellItemData();
  ShellItemData(const ShellItemData&) = delete;
  ShellItemData& operator=(const ShellItemData&) = delete;

  const Shell::ShellId& pidlAbsolute() const { return entry.id; }
  // Records alive right now (every one belongs to an item).
  static int LiveCount();

  std::shared_ptr<Shell::ShellFolder> psfParent;  // the folder that lists the entry
  Shell::ShellEntry entry;                        // its id is the entry's absolute identifier
  int nFlags = 3;                                 // folders, files and hidden entries
  bool bViewable = false;                         // the name is of a type the program shows
};

class CShellTreeItem : public QTreeWidgetItem {
public:
  static constexpr int ItemType = QTreeWidgetItem::UserType + 1;
  CShellTreeItem(std::shared_ptr<Shell::ShellFolder> parent, Shell::ShellEntry entry)
      : QTreeWidgetItem(ItemType), m_data(std::move(parent), std::move(entry)) {}
  ShellItemData m_data;
};

class CLeftView : public QTreeWidget, public CQuorvinViewBase {
  Q_OBJECT
public:
  explicit CLeftView(CQuorvinDoc* pDoc, QWidget* parent = nullptr);
  ~CLeftView() override;

  QWidget* Widget() override { return this; }
  void OnInitialUpdate() override;
  void ContributeState(QJsonObject& state) const override;

  // Tree model.
  void PopulateRoot();
  void EnsureChildren(QTreeWidgetItem* item);
  void ListChildren(QTreeWidgetItem* item);
  // True when the filter lists the path: "*.*" lists everything, folders always pass.
  static bool ItemPassesFilter(const std::string& path, const std::string& filter);
  // The order of two entries of the same folder: negative, zero or positive.
  static int CompareShellItems(const ShellItemData& a, const ShellItemData& b);
  static ShellItemData* GetItemData(const QTreeWidgetItem* item);

  // Path of the selected item that has a path; empty at first.
  std::string GetSelectedPath() const;
  // Selects the item of a path, listing folders on the way. False when not found.
  bool SelectPath(const std::string& path);
  QTreeWidgetItem* FindPathItem(QTreeWidgetItem* start, const std::string& path);
  // Re-lists the tree, then re-selects and re-opens the current path.
  void Refresh();
  std::string GetItemPath(const QTreeWidgetItem* item) const;
  std::string GetItemPathOrText(const QTreeWidgetItem* item) const;
  void FillFolderItems(QTreeWidgetItem* folder);
  static void ClearFolderItems();

  // Selection and opening.
  void OpenItem(bool bShellOpen);
  static std::string GetShortcutWorkDir(const std::string& path);

  // File navigation within the selected item's folder.
  QTreeWidgetItem* GetFirstFileItem() const;
  QTreeWidgetItem* GetPrevFileItem() const;
  QTreeWidgetItem* GetNextFileItem() const;
  QTreeWidgetItem* GetLastFileItem() const;
  void SelectFirstFile();
  void SelectPrevFile();
  void SelectNextFile();
  void SelectLastFile();
  // Up: the parent of the selected item.
  bool CanSelectParent() const;
  void SelectParent();

  // Commands of the tree (Open, open with the system).
  bool HandlesCommand(int nID) const override;
  void OnCommand(int nID) override;
  bool OnUpdateCommand(CCmdUI& ui) override;

  // Context menu of an item (also offered to the folder view for its entries).
  void ShowContextMenu(QTreeWidgetItem* item, const QPoint& globalPos);
  // The menu that ShowContextMenu would show, as data; sets m_hContextItem.
  ContextMenuItems BuildContextMenu(QTreeWidgetItem* item, bool bCtrl);
  // Carries out a command chosen in the context menu.
  void OnContextCommand(int nID);
  void OnShellCommand(unsigned n);
  CShellContextMenu& ContextMenuHandler() { return m_contextMenu; }

  std::string m_strCurrentPath;
  std::string m_strDesktopDir;
  bool m_bBusy = true;
  bool m_bFollowingShortcut = false;  // a shortcut's working folder is being selected
  QTreeWidgetItem* m_hContextItem = nullptr;
  QTreeWidgetItem* m_itemNew = nullptr;

protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

private:
  void OnSelChanged(QTreeWidgetItem* item);
  QTreeWidgetItem* MakeShellItem(const std::shared_ptr<Shell::ShellFolder>& folder, Shell::ShellEntry entry);
  void FillItemAttributes(CShellTreeItem* item);
  bool IsAncestorOrSelf(const QTreeWidgetItem* item, const Shell::ShellId& target) const;
  // Nearest (or farthest) viewable sibling of the selected item, before or after it.
  QTreeWidgetItem* FindFileSibling(bool bAfter, bool bFarthest) const;
  void SelectItem(QTreeWidgetItem* item);
  bool IsOnItemLabel(QTreeWidgetItem* item, const QPoint& pos) const;
  void MoveFocusToRightView();
  std::string CurrentFilter() const;

  std::shared_ptr<Shell::ShellFolder> m_pDesktopFolder;
  CShellContextMenu m_contextMenu;
};
