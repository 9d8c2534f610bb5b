#include "tree/LeftView.h"

#include <sys/stat.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <algorithm>

#include "app/FileTypes.h"
#include "app/FolderItems.h"
#include "app/PathServices.h"
#include "app/QuorvinApp.h"
#include "frame/FrameServices.h"
#include "image/IconFile.h"
#include "platform/codepage/CodePage.h"
#include "platform/shell/ShellIcons.h"
#include "platform/shell/ShellLink.h"
#include "resources/CommandIds.h"
#include "resources/Strings.h"
#include "text/QuorvinDoc.h"

namespace {

int g_nLiveRecords = 0;

constexpr size_t kMaxNameBytes = 259;

bool Japanese() { return AfxGetQuorvinApp() && AfxGetQuorvinApp()->m_bJapanese; }

// A display name cut to the stored length, never inside a character.
std::string CutName(const std::string& name) {
  if (name.size() <= kMaxNameBytes) return name;
  size_t pos = 0;
  while (pos < name.size()) {
    const size_t next = pos + CodePage::CharLength(name, pos, CodePage::SystemCodePage());
    if (next > kMaxNameBytes) break;
    pos = next;
  }
  return name.substr(0, pos);
}

// The filter's rule with the directory attribute already known (1, 0) or to be read (-1).
bool PassesFilter(const std::string& path, const std::string& filter, int isDirectory) {
  if (filter == ALL_FILES_PATTERN) return true;
  if (isDirectory < 0) {
    struct stat st {};
    // A path whose attributes cannot be read is taken for a folder.
    isDirectory = ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode);
  }
  if (isDirectory) return true;
  return FilterAdmits(filter, path);
}

// Restores the cursor and redrawing however the listing ends.
class ListingGuard {
public:
  explicit ListingGuard(QWidget* w) : m_w(w) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_bWasEnabled = w->updatesEnabled();
    w->setUpdatesEnabled(false);
  }
  ~ListingGuard() {
    m_w->setUpdatesEnabled(m_bWasEnabled);
    QApplication::restoreOverrideCursor();
  }

private:
  QWidget* m_w;
  bool m_bWasEnabled;
};

}  // namespace

// ---------------------------------------------------------------- records

ShellItemData::ShellItemData(std::shared_ptr<Shell::ShellFolder> parent, Shell::ShellEntry e)
    : psfParent(std::move(parent)), entry(std::move(e)) {
  const std::string& path = entry.id.FileSystemPath();
  bViewable = !path.empty() && IsViewableFile(path);
  ++g_nLiveRecords;
}

ShellItemData::~ShellItemData() { --g_nLiveRecords; }

int ShellItemData::LiveCount() { return g_nLiveRecords; }

ShellItemData* CLeftView::GetItemData(const QTreeWidgetItem* item) {
  if (!item || item->type() != CShellTreeItem::ItemType) return nullptr;
  return &const_cast<CShellTreeItem*>(static_cast<const CShellTreeItem*>(item))->m_data;
}

// ---------------------------------------------------------------- construction

CLeftView::CLeftView(CQuorvinDoc* pDoc, QWidget* parent)
    : QTreeWidget(parent), CQuorvinViewBase(pDoc), m_pDesktopFolder(Shell::ShellFolder::Desktop()) {
  setHeaderHidden(true);
  SetAccessibleTexts(this, IDS_ACC_TREE, IDS_ACC_TREE_DESC);
  setColumnCount(1);
  setRootIsDecorated(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformRowHeights(true);
  setIconSize(QSize(16, 16));
  setExpandsOnDoubleClick(true);
  setAutoScroll(true);
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  header()->setStretchLastSection(false);
  setObjectName("leftView");

  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { EnsureChildren(item); });
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnSelChanged(current); });
  connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { OpenItem(true); });
}

CLeftView::~CLeftView() {
  // Items (and their records) go before the folders they hold.
  m_bBusy = true;
  ClearFolderItems();
  clear();
}

void CLeftView::OnInitialUpdate() {
  if (topLevelItemCount() == 0) PopulateRoot();
}

// ---------------------------------------------------------------- tree model

void CLeftView::PopulateRoot() {
  m_bBusy = true;
  m_strDesktopDir = Shell::DesktopDirectory();
  if (!m_pDesktopFolder) m_pDesktopFolder = Shell::ShellFolder::Desktop();
  if (QTreeWidgetItem* root = MakeShellItem(m_pDesktopFolder, m_pDesktopFolder->RootEntry(Japanese())))
    addTopLevelItem(root);
  m_bBusy = false;
}

std::string CLeftView::CurrentFilter() const {
  CFrameServices* frame = AfxGetFrameServices();
  return frame ? frame->GetFilter() : std::string(ALL_FILES_PATTERN);
}

bool CLeftView::ItemPassesFilter(const std::string& path, const std::string& filter) {
  return PassesFilter(path, filter, -1);
}

int CLeftView::CompareShellItems(const ShellItemData& a, const ShellItemData& b) {
  return a.psfParent ? a.psfParent->CompareIDs(a.entry, b.entry) : 0;
}

QTreeWidgetItem* CLeftView::MakeShellItem(const std::shared_ptr<Shell::ShellFolder>& folder, Shell::ShellEntry entry) {
  auto* item = new CShellTreeItem(folder, std::move(entry));
  FillItemAttributes(item);
  return item;
}

void CLeftView::FillItemAttributes(CShellTreeItem* item) {
  const Shell::ShellEntry& entry = item->m_data.entry;
  item->setText(0, CodePage::ToQString(CutName(entry.name)));
  item->setIcon(0, Shell::GetTreeIcon(entry));
  if (entry.attributes & Shell::SFGAO_GHOSTED) item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
  item->setChildIndicatorPolicy(entry.IsFolder() ? QTreeWidgetItem::ShowIndicator
                                                 : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void CLeftView::ListChildren(QTreeWidgetItem* item) {
  const ShellItemData* record = GetItemData(item);
  if (!record) return;
  std::shared_ptr<Shell::ShellFolder> folder = m_pDesktopFolder->BindToFolder(record->entry.id);
  if (!folder) return;
  std::vector<Shell::ShellEntry> entries;
  if (!folder->EnumObjects(entries, Japanese())) return;

  // Entries the filter does not list never become items; virtual entries always do.
  const std::string filter = CurrentFilter();
  std::erase_if(entries, [&](const Shell::ShellEntry& e) {
    const std::string& path = e.id.FileSystemPath();
    if (path.empty()) return false;
    // A link that leads nowhere has unreadable attributes: let the filter read them.
    const int isDirectory = e.IsFolder() ? 1 : ((e.attributes & Shell::SFGAO_LINK) ? -1 : 0);
    return !PassesFilter(path, filter, isDirectory);
  });
  if (entries.empty()) return;
  folder->SortEntries(entries);

  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(entries.size()));
  for (Shell::ShellEntry& e : entries) items.append(MakeShellItem(folder, std::move(e)));
  item->addChildren(items);
}

void CLeftView::EnsureChildren(QTreeWidgetItem* item) {
  if (!item || item->childCount() > 0) return;
  {
    ListingGuard guard(this);
    ListChildren(item);
  }
  const int n = item->childCount();
  if (n == 0) return;
  // Show as many of the new children as fit, keeping the item itself in sight.
  item->setExpanded(true);
  scrollToItem(item->child(n - 1));
  if (visualItemRect(item).top() < 0) scrollToItem(item, QAbstractItemView::PositionAtTop);
}

// ---------------------------------------------------------------- paths

std::string CLeftView::GetItemPath(const QTreeWidgetItem* item) const {
  const ShellItemData* record = GetItemData(item);
  return record ? record->entry.id.FileSystemPath() : std::string();
}

std::string CLeftView::GetItemPathOrText(const QTreeWidgetItem* item) const {
  if (!item) return {};
  std::string path = GetItemPath(item);
  if (!path.empty()) return path;
  const ShellItemData* record = GetItemData(item);
  return record ? record->entry.name : CodePage::FromQString(item->text(0));
}

std::string CLeftView::GetSelectedPath() const { return m_strCurrentPath; }

bool CLeftView::IsAncestorOrSelf(const QTreeWidgetItem* item, const Shell::ShellId& target) const {
  const ShellItemData* record = GetItemData(item);
  const Shell::ShellId own = record ? record->entry.id : Shell::ShellId{};
  const std::string text = GetItemPathOrText(item);
  Shell::ShellId t = target;
  for (;;) {
    if (t == own) return true;
    if (!t.FileSystemPath().empty() && t.FileSystemPath() == text) return true;
    if (!t.RemoveLast()) return false;
  }
}

QTreeWidgetItem* CLeftView::FindPathItem(QTreeWidgetItem* start, const std::string& path) {
  if (!start) return nullptr;
  const std::optional<Shell::ShellId> target = Shell::ParseDisplayName(path);
  if (!target) return nullptr;
  const std::string& wanted = target->path;
  // The desktop directory's own entries come after the virtual ones: walk from the end so
  // they win over the same folders reached through Computer.
  const bool backwards = !m_strDesktopDir.empty() && wanted.rfind(m_strDesktopDir, 0) == 0;
  QTreeWidgetItem* parent = start->parent() ? start->parent() : invisibleRootItem();
  int index = parent->indexOfChild(start);
  while (index >= 0 && index < parent->childCount()) {
    QTreeWidgetItem* item = parent->child(index);
    if (GetItemPath(item) == wanted) return item;
    if (!IsAncestorOrSelf(item, *target)) {
      index += backwards ? -1 : 1;
      continue;
    }
    EnsureChildren(item);
    parent = item;
    index = backwards ? item->childCount() - 1 : 0;
  }
  return nullptr;
}

bool CLeftView::SelectPath(const std::string& path) {
  QTreeWidgetItem* item = FindPathItem(topLevelItem(0), path);
  if (!item) return false;
  SelectItem(item);
  return true;
}

void CLeftView::SelectItem(QTreeWidgetItem* item) {
  if (!item) return;
  setCurrentItem(item);
  scrollToItem(item);
}

void CLeftView::Refresh() {
  m_bBusy = true;
  // The folder view's list points at items about to go.
  ClearFolderItems();
  m_hContextItem = nullptr;
  m_itemNew = nullptr;
  clear();
  m_bBusy = false;
  PopulateRoot();
  if (!m_strCurrentPath.empty()) SelectPath(m_strCurrentPath);
}

void CLeftView::FillFolderItems(QTreeWidgetItem* folder) {
  ClearFolderItems();
  if (!folder || !g_folderItems) return;
  const int n = folder->childCount();
  g_folderItems->reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    QTreeWidgetItem* child = folder->child(i);
    auto entry = std::make_unique<FolderItem>();
    entry->hItem = child;
    if (const ShellItemData* record = GetItemData(child)) {
      entry->hIcon = Shell::GetEntryIcon(record->entry, Shell::IconKind::Large);
      entry->szPath = record->entry.id.FileSystemPath();
      // A cursor file's own icon is its picture, as the picture view shows it.
      if (GetFileKind(entry->szPath) & FT_CURSOR) {
        const QImage cursor = GetShellFileIcon(entry->szPath);
        if (!cursor.isNull()) entry->hIcon = QIcon(QPixmap::fromImage(cursor));
      }
      entry->szName = CutName(record->entry.name);
    } else {
      entry->szName = CodePage::FromQString(child->text(0));
    }
    g_folderItems->push_back(std::move(entry));
  }
}

void CLeftView::ClearFolderItems() {
  if (g_folderItems) g_folderItems->clear();
}

// ---------------------------------------------------------------- selection

std::string CLeftView::GetShortcutWorkDir(const std::string& path) { return Shell::ReadShortcutWorkDir(path); }

void CLeftView::OnSelChanged(QTreeWidgetItem* item) {
  if (m_bBusy || !item) return;
  m_itemNew = item;
  const std::string path = GetItemPath(item);
  if (Shell::IsShortcutFile(path)) {
    // The selection moves on to the shortcut's working folder, when there is one. A working
    // folder that is itself a shortcut is not followed (two naming each other would never
    // end): the selection stays on the shortcut.
    const std::string target = GetShortcutWorkDir(path);
    if (!m_bFollowingShortcut && !target.empty() && !Shell::IsShortcutFile(target)) {
      m_bFollowingShortcut = true;
      SelectPath(target);
      m_bFollowingShortcut = false;
    }
    return;
  }
  CFrameServices* frame = AfxGetFrameServices();
  if (CQuorvinApp* app = AfxGetQuorvinApp()) app->m_strLastPath = GetFolderOfPath(path);
  const FileInfoText info = BuildFileInfoText(path);
  if (info.attributes < 0) {
    // Virtual entries, and files gone since they were listed: no file information to show,
    // and none of the previous item's either.
    EnsureChildren(item);
    FillFolderItems(item);
    if (frame) {
      frame->SetStatusText(0, LoadResString(ID_IDLE_MESSAGE));
      frame->SwitchView(VIEW_FOLDER);
    }
  } else if (info.attributes & FILE_ATTRIBUTE_DIRECTORY) {
    EnsureChildren(item);
    FillFolderItems(item);
    m_strCurrentPath = path;
    if (frame) {
      frame->SetStatusText(0, info.text);
      frame->SwitchView(VIEW_FOLDER);
    }
  } else {
    m_strCurrentPath = path;
    if (frame) frame->SetStatusText(0, info.text);
    OpenItem(false);
  }
}

void CLeftView::OpenItem(bool bShellOpen) {
  const std::string path = GetItemPath(m_itemNew);
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return;
  if (!IsViewableFile(path)) {
    if (bShellOpen) OpenWithShell(path);
    return;
  }
  CQuorvinDoc* doc = GetDocument();
  CFrameServices* frame = AfxGetFrameServices();
  // Paths are compared exactly: names that differ only in case are different files here.
  if (doc && doc->GetShownPath() != path) {
    doc->DeleteContents();
    doc->OnOpenDocument(path);
    if (frame)
      if (CQuorvinViewBase* right = frame->GetRightView()) right->Widget()->repaint();
  }
  setFocus();
  // The keyboard stays in the tree, the commands go to what it opened.
  if (frame) frame->SetActiveView(frame->GetRightView());
}

// ---------------------------------------------------------------- navigation

QTreeWidgetItem* CLeftView::FindFileSibling(bool bAfter, bool bFarthest) const {
  QTreeWidgetItem* selected = currentItem();
  if (!selected) return nullptr;
  QTreeWidgetItem* parent = selected->parent() ? selected->parent() : invisibleRootItem();
  const int index = indexFromItem(selected).row();
  if (index < 0) return nullptr;
  const int n = parent->childCount();
  auto viewable = [&](int i) {
    const ShellItemData* record = GetItemData(parent->child(i));
    return record && record->bViewable;
  };
  // The farthest one before is the first in the folder; the farthest after, the last.
  if (bAfter) {
    if (bFarthest) {
      for (int i = n - 1; i > index; --i)
        if (viewable(i)) return parent->child(i);
    } else {
      for (int i = index + 1; i < n; ++i)
        if (viewable(i)) return parent->child(i);
    }
  } else {
    if (bFarthest) {
      for (int i = 0; i < index; ++i)
        if (viewable(i)) return parent->child(i);
    } else {
      for (int i = index - 1; i >= 0; --i)
        if (viewable(i)) return parent->child(i);
    }
  }
  return nullptr;
}

QTreeWidgetItem* CLeftView::GetFirstFileItem() const { return FindFileSibling(false, true); }
QTreeWidgetItem* CLeftView::GetPrevFileItem() const { return FindFileSibling(false, false); }
QTreeWidgetItem* CLeftView::GetNextFileItem() const { return FindFileSibling(true, false); }
QTreeWidgetItem* CLeftView::GetLastFileItem() const { return FindFileSibling(true, true); }
void CLeftView::SelectFirstFile() { SelectItem(GetFirstFileItem()); }
void CLeftView::SelectPrevFile() { SelectItem(GetPrevFileItem()); }
void CLeftView::SelectNextFile() { SelectItem(GetNextFileItem()); }
void CLeftView::SelectLastFile() { SelectItem(GetLastFileItem()); }

bool CLeftView::CanSelectParent() const { return currentItem() && currentItem()->parent(); }

void CLeftView::SelectParent() {
  if (CanSelectParent()) SelectItem(currentItem()->parent());
}

// ---------------------------------------------------------------- commands

bool CLeftView::HandlesCommand(int nID) const { return nID == ID_TREE_OPEN || nID == ID_TREE_SHELL_OPEN; }

bool CLeftView::OnUpdateCommand(CCmdUI& ui) {
  switch (ui.nID) {
    case ID_TREE_OPEN: ui.Enable(m_hContextItem && IsViewableFile(GetItemPath(m_hContextItem))); return true;
    case ID_TREE_SHELL_OPEN: ui.Enable(m_hContextItem && !GetItemPath(m_hContextItem).empty()); return true;
    default: return false;
  }
}

void CLeftView::OnCommand(int nID) {
  CCmdUI ui;
  ui.nID = nID;
  if (!OnUpdateCommand(ui) || !ui.bEnabled) return;
  switch (nID) {
    case ID_TREE_OPEN:
      SelectItem(m_hContextItem);
      OpenItem(true);
      break;
    case ID_TREE_SHELL_OPEN: OpenWithShell(GetItemPath(m_hContextItem)); break;
    default: break;
  }
}

// ---------------------------------------------------------------- context menu

ContextMenuItems CLeftView::BuildContextMenu(QTreeWidgetItem* item, bool bCtrl) {
  m_hContextItem = item;
  const bool japanese = Japanese();
  const ShellItemData* record = GetItemData(item);
  const std::string path = record ? record->entry.id.FileSystemPath() : std::string();
  // The home folder and volume roots are not offered to the trash.
  const bool canTrash = record && record->entry.role == Shell::ShellEntry::Plain;
  if (path.empty() || !m_contextMenu.QueryShellMenu(path, canTrash, japanese))
    m_contextMenu.SetShellCommands(path, {});
  ContextMenuItems menu = m_contextMenu.BuildMenu(LeftFileMenuResource(japanese), bCtrl);
  // The program's items follow their enable rules.
  std::function<void(ContextMenuItems&)> update = [&](ContextMenuItems& items) {
    for (ContextMenuItem& i : items) {
      if (i.kind == ContextMenuItem::Popup) update(i.children);
      if (i.kind != ContextMenuItem::Command || m_contextMenu.InRange(static_cast<unsigned>(i.id)) || i.id == ID_MENU_EMPTY)
        continue;
      CCmdUI ui;
      ui.nID = i.id;
      if (OnUpdateCommand(ui)) i.enabled = ui.bEnabled;
    }
  };
  update(menu);
  return menu;
}

void CLeftView::ShowContextMenu(QTreeWidgetItem* item, const QPoint& globalPos) {
  if (!item) return;
  const bool ctrl = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
  const ContextMenuItems items = BuildContextMenu(item, ctrl);
  std::unique_ptr<QMenu> menu = CreateMenuFromItems(items, window());
  QAction* chosen = menu->exec(globalPos);
  const int id = chosen ? chosen->data().toInt() : 0;
  menu.reset();
  if (id) OnContextCommand(id);
}

void CLeftView::OnContextCommand(int nID) {
  if (m_contextMenu.InRange(static_cast<unsigned>(nID))) return OnShellCommand(static_cast<unsigned>(nID));
  switch (nID) {
    case ID_TREE_OPEN:
    case ID_TREE_SHELL_OPEN: OnCommand(nID); break;
    case ID_VIEW_REFRESH: Refresh(); break;
    case ID_TOOL_CONVERT:
      if (CFrameServices* frame = AfxGetFrameServices()) frame->ExecuteCommand(ID_TOOL_CONVERT);
      break;
    default: break;
  }
}

void CLeftView::OnShellCommand(unsigned n) {
  QTreeWidgetItem* next = currentItem();
  if (next && next == m_hContextItem) {
    // The selection must not stay on an entry the command may remove.
    QTreeWidgetItem* parent = next->parent() ? next->parent() : invisibleRootItem();
    const int index = parent->indexOfChild(next);
    if (index + 1 < parent->childCount()) next = parent->child(index + 1);
    else if (index > 0) next = parent->child(index - 1);
    else next = next->parent();
  }
  m_contextMenu.InvokeShellCommand(n, this);
  if (m_contextMenu.GetShellVerb(n) == "delete" && next) {
    SelectItem(next);
    Refresh();
  }
}

bool CLeftView::IsOnItemLabel(QTreeWidgetItem* item, const QPoint& pos) const {
  const QRect rect = visualItemRect(item);
  if (!rect.contains(pos)) return false;
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  const int labelWidth = iconSize().width() + 4 * margin + fontMetrics().horizontalAdvance(item->text(0));
  return pos.x() <= rect.left() + labelWidth;
}

void CLeftView::contextMenuEvent(QContextMenuEvent* e) {
  if (e->reason() == QContextMenuEvent::Keyboard) {
    // The menu key opens the selected item's menu beside its label.
    if (QTreeWidgetItem* item = currentItem())
      ShowContextMenu(item, viewport()->mapToGlobal(visualItemRect(item).bottomLeft()));
    e->accept();
    return;
  }
  QTreeWidgetItem* item = itemAt(e->pos());
  if (item && IsOnItemLabel(item, e->pos())) ShowContextMenu(item, e->globalPos());
  e->accept();
}

// ---------------------------------------------------------------- keys

namespace {
// Tab, or any key while Shift is held, hands the keyboard to the right pane.
bool IsPaneSwitchKey(const QKeyEvent* k) {
  return k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || k->key() == Qt::Key_Shift ||
         (k->modifiers() & Qt::ShiftModifier);
}
}  // namespace

void CLeftView::MoveFocusToRightView() {
  CFrameServices* frame = AfxGetFrameServices();
  if (!frame) return;
  if (CQuorvinViewBase* right = frame->GetRightView()) right->Widget()->setFocus(Qt::TabFocusReason);
}

bool CLeftView::event(QEvent* e) {
  if (e->type() == QEvent::ShortcutOverride) {
    // These keys belong to the tree before any accelerator sees them.
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Escape || IsPaneSwitchKey(k)) {
      // A key that is also an accelerator (Ctrl+Shift+arrow) moves the focus and still runs
      // its command.
      CFrameServices* frame = AfxGetFrameServices();
      if (k->key() != Qt::Key_Escape && frame && frame->IsAccelerator(k->keyCombination())) {
        MoveFocusToRightView();
        e->ignore();
        return false;
      }
      e->accept();
      return true;
    }
  }
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Escape) {
      if (CFrameServices* frame = AfxGetFrameServices()) frame->LeaveFullScreen();
      return true;
    }
    if (IsPaneSwitchKey(k)) {
      MoveFocusToRightView();
      return true;
    }
  }
  return QTreeWidget::event(e);
}

void CLeftView::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) OpenItem(true);
  QTreeWidget::keyPressEvent(e);
}

// ---------------------------------------------------------------- scripting

void CLeftView::ContributeState(QJsonObject& state) const {
  QJsonObject tree;
  QTreeWidgetItem* selected = currentItem();
  tree["selectedPath"] = CodePage::ToQString(GetItemPath(selected));
  tree["currentPath"] = CodePage::ToQString(m_strCurrentPath);
  tree["selectedText"] = selected ? selected->text(0) : QString();
  state["tree"] = tree;
}
