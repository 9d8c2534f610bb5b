#include "dialogs/FolderBrowse.h"

#include <QFile>
#include <QFileDialog>

#include <sys/stat.h>

#include "app/QuorvinApp.h"
#include "dialogs/ModalRun.h"
#include "frame/FrameServices.h"
#include "platform/codepage/CodePage.h"

namespace {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Inside(const std::string& path, const std::string& root) {
  std::string r = root;
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  if (r == "/") return !path.empty() && path[0] == '/';
  return path == r || path.compare(0, r.size() + 1, r + "/") == 0;
}

}  // namespace

bool BrowseForFolder(FolderBrowseRequest& request) {
  request.strResult.clear();
  if (!request.strRoot.empty() && !IsFolder(request.strRoot)) return false;
  const QString title = request.strTitle.empty() ? QString("Open Folder") : CodePage::ToQString(request.strTitle);
  QFileDialog dialog(request.hwndOwner, title);
  dialog.setObjectName("FolderBrowse");
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (IsFolder(request.strInitial)) dialog.setDirectory(QFile::decodeName(request.strInitial.c_str()));
  else if (!request.strRoot.empty()) dialog.setDirectory(QFile::decodeName(request.strRoot.c_str()));
  if (ExecModal(dialog) != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  const std::string path = QFile::encodeName(chosen.front()).toStdString();
  if (!IsFolder(path)) return false;
  if (!request.strRoot.empty() && !Inside(path, request.strRoot)) return false;
  request.strResult = path;
  return true;
}

std::string PickFolder(const std::string& initial, const std::string& title) {
  FolderBrowseRequest request;
  CFrameServices* frame = AfxGetFrameServices();
  request.hwndOwner = frame ? frame->FrameWidget() : nullptr;
  request.strInitial = initial;
  request.strTitle = title;
  BrowseForFolder(request);
  return request.strResult;
}
