#include "text/QuorvinDoc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "app/FileTypes.h"
#include "app/FolderItems.h"
#include "app/MessageBox.h"
#include "app/PathServices.h"
#include "app/QuorvinApp.h"
#include "frame/MainFrame.h"
#include "frame/ViewBase.h"
#include "platform/codepage/CodePage.h"

CQuorvinDoc::CQuorvinDoc() = default;
CQuorvinDoc::~CQuorvinDoc() = default;

bool CQuorvinDoc::OnNewDocument() {
  m_strTitle.clear();
  return true;
}

void CQuorvinDoc::ClearLines() {
  m_arrLines.clear();
  m_nLineCount = 0;
}

static bool IsLineEnd(unsigned char c) { return c == 13 || c == 10 || c == 0 || c == 16; }

std::vector<std::string_view> CQuorvinDoc::SplitLines(char* p, size_t n) {
  std::vector<std::string_view> lines;
  if (n == 0) return lines;
  p[n] = 0;
  size_t start = 0;
  for (size_t pos = 0; pos < n; ++pos) {
    const unsigned char c = static_cast<unsigned char>(p[pos]);
    size_t run = 0;
    size_t i = pos;
    while (IsLineEnd(static_cast<unsigned char>(p[i]))) {
      ++run;
      ++i;
      if (i >= n - 1) break;
      if (static_cast<unsigned char>(p[i]) == c) break;
    }
    if (run == 0) continue;
    lines.emplace_back(p + start, pos - start);
    pos = std::min(pos + run - 1, n - 1);
    start = pos + 1;
  }
  if (start < n) lines.emplace_back(p + start, n - start);
  return lines;
}

void CQuorvinDoc::SetText(char* buffer, size_t n) {
  m_arrLines = SplitLines(buffer, n);
  m_nLineCount = static_cast<int>(m_arrLines.size());
  m_nLongestLine = 0;
  size_t longest = 0;
  for (size_t i = 0; i < m_arrLines.size(); ++i)
    if (m_arrLines[i].size() > longest) {
      longest = m_arrLines[i].size();
      m_nLongestLine = static_cast<int>(i);
    }
}

bool CQuorvinDoc::LoadFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  ClearLines();
  if (m_strMediaPath.empty() && st.st_size > 0) {
    const size_t n = static_cast<size_t>(st.st_size);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[n + 1]);
    if (!buffer) {
      ::close(fd);
      return false;
    }
    size_t got = 0;
    while (got < n) {
      const ssize_t r = ::read(fd, buffer.get() + got, n - got);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    m_buffer = std::move(buffer);
    SetText(m_buffer.get(), got);
  }
  ::close(fd);
  return true;
}

bool CQuorvinDoc::OnOpenDocument(const std::string& path) {
  if (!g_strCmdLineFile.empty()) return true;
  if (path.empty()) return true;

  const uint32_t kind = GetFileKind(path);
  int viewKind;
  if (kind == FT_TEXT) {
    m_strMediaPath.clear();
    viewKind = VIEW_TEXT;
  } else if (kind & FT_IMAGE) {
    m_strMediaPath = path;
    viewKind = VIEW_IMAGE;
  } else if (!(kind & (FT_MOVIE | FT_AUDIO))) {
    OpenWithShell(path);
    m_strMediaPath.clear();
    return true;
  } else {
    m_strMediaPath = path;
    viewKind = VIEW_MEDIA;
  }

  CMainFrame* frame = AfxGetMainFrame();
  if (frame) frame->SwitchView(viewKind);
  ClearLines();
  m_buffer.reset();
  if (frame) frame->AdmitInFilter(path);
  m_strPathName = path;
  m_strShownPath = path;

  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  bool ok = exists && ::access(path.c_str(), R_OK) == 0 && !S_ISDIR(st.st_mode);
  if (ok && st.st_size > 0) {
    ok = LoadFile(path);
    if (ok) {
      m_bNewContent = true;
      if (CQuorvinApp* app = AfxGetQuorvinApp()) app->AddToRecentFileList(path);
      m_strShownPath = path;
      if (frame) frame->ShowPathInTree(path);
      // The view was put in place before the lines arrived: let it paint them.
      if (frame && frame->GetRightView()) frame->GetRightView()->Widget()->update();
    }
  }
  m_strTitle = GetFileNameOfPath(path);
  if (!ok) {
    const QString name = CodePage::PathToQString(path);
    const bool ja = AfxGetQuorvinApp() && AfxGetQuorvinApp()->m_bJapanese;
    AfxMessageBox(ja ? QString("ドキュメントを開くことに失敗しました。\n%1").arg(name)
                     : QString("Failed to open document.\n%1").arg(name),
                  QMessageBox::Warning);
    return false;
  }
  return true;
}
