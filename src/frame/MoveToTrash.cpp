// Move to Trash: the file on show, or the folder view's hot file, goes to the desktop's trash
// after the user agreed; the next file of the folder is shown in its place.

#include <sys/stat.h>

#include <QString>
#include <algorithm>

#include "app/FileTypes.h"
#include "app/MessageBox.h"
#include "app/PathServices.h"
#include "frame/MainFrame.h"
#include "platform/codepage/CodePage.h"
#include "platform/shell/ShellCommands.h"
#include "resources/Strings.h"
#include "text/QuorvinDoc.h"
#include "thumbs/FolderView.h"
#include "tree/LeftView.h"

namespace {

// Only files go to the trash from here: never a folder, a volume or the home folder that a
// folder view of the desktop shows as cells.
bool IsTrashableFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

QString ResText(int id, std::initializer_list<std::string_view> args) {
  return CodePage::ToQString(FormatResString(id, ResourceLanguageIsJapanese(), args));
}

}  // namespace

std::string CMainFrame::TrashTarget() const {
  std::string path;
  if (m_nViewKind == VIEW_FOLDER) {
    if (const auto* folder = dynamic_cast<const CFolderView*>(GetRightView())) path = folder->HotPath();
  } else if (m_pDocument) {
    path = m_pDocument->GetPathName();
  }
  return IsTrashableFile(path) ? path : std::string();
}

void CMainFrame::MoveToTrash() {
  const std::string path = TrashTarget();
  if (path.empty()) return;
  const std::string name = GetFileNameOfPath(path);
  if (AfxMessageBox(ResText(IDS_TRASH_CONFIRM, {name}), QMessageBox::Question,
                    QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
    return;

  // What takes the file's place, found while the tree still lists it.
  const bool fromFolderView = m_nViewKind == VIEW_FOLDER;
  int hot = -1;
  std::string next;
  if (fromFolderView) {
    hot = static_cast<const CFolderView*>(GetRightView())->m_nHot;
  } else {
    QTreeWidgetItem* item = nullptr;
    if (m_pLeftView && m_pLeftView->GetSelectedPath() == path) {
      item = m_pLeftView->GetNextFileItem();
      if (!item) item = m_pLeftView->GetPrevFileItem();
    }
    next = item ? m_pLeftView->GetItemPath(item) : GetFolderOfPath(path);
  }

  std::string error;
  if (!Shell::MoveToTrash(path, &error)) {
    AfxMessageBox(ResText(IDS_TRASH_FAILED, {name, error}), QMessageBox::Warning);
    return;
  }
  if (!m_pLeftView) return;
  if (!next.empty()) ShowPathInTree(next);
  m_pLeftView->Refresh();
  if (fromFolderView) {
    // The hot cell stays where it was, on the entry that moved into it.
    if (auto* folder = dynamic_cast<CFolderView*>(GetRightView()); folder && !folder->m_items.empty())
      folder->SetHot(std::min(hot, static_cast<int>(folder->m_items.size()) - 1), true);
  }
}
