#include "text/QuorvinDoc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "app/FileTypes.h"
#include "app/FolderItems.h"
#include "app/MessageBox.h"
#include "app/PathServices.h"
#include "app/QuorvinApp.h"
#include "frame/FrameServices.h"
#include "platform/codepage/CodePage.h"
#include "text/TextCodePage.h"

CQuorvinDoc::CQuorvinDoc() = default;
CQuorvinDoc::~CQuorvinDoc() = default;

bool CQuorvinDoc::OnNewDocument() {
  SetTitle("");
  return true;
}

void CQuorvinDoc::ClearLines() {
  m_arrLines.clear();
  m_nLineCount = 0;
  m_buffer.reset();
}

// ---------------------------------------------------------------- splitting

std::vector<std::string_view> CQuorvinDoc::SplitLines(char* p, size_t n) {
  std::vector<std::string_view> lines;
  bool nonAscii = false;
  SplitText(p, n, nonAscii, [&](size_t start, size_t end) { lines.emplace_back(p + start, end - start); });
  return lines;
}

void CQuorvinDoc::SetText(std::unique_ptr<CTextBuffer> buffer) {
  bool nonAscii = false;
  // The longest line (the first of equal ones) is noted while splitting.
  const size_t longest = m_arrLines.Split(buffer->Data(), buffer->Size(), nonAscii);
  m_buffer = std::move(buffer);
  m_nLineCount = static_cast<int>(m_arrLines.size());
  // Only a text with bytes beyond ASCII can be UTF-8 rather than the font's code page.
  m_bUtf8Text = nonAscii && TextCodePage::IsUtf8Text(m_buffer->Data(), m_buffer->Size());
  m_nLongestLine = static_cast<int>(longest);
}

// ---------------------------------------------------------------- loading

std::unique_ptr<char[]> CQuorvinDoc::AllocateText(size_t n) {
  return std::unique_ptr<char[]>(new (std::nothrow) char[n + 1]);
}

CQuorvinDoc::LoadResult CQuorvinDoc::ReadText(int fd, size_t n) {
  if (n == 0) return LoadResult::Ok;
  std::unique_ptr<CTextBuffer> text;
  if (n >= CTextBuffer::MAP_THRESHOLD) text = CTextBuffer::MapFile(fd, n);
  if (!text) {
    std::unique_ptr<char[]> bytes = AllocateText(n);
    if (!bytes) {
      errno = ENOMEM;
      return LoadResult::OutOfMemory;
    }
    size_t got = 0;
    while (got < n) {
      const ssize_t r = ::pread(fd, bytes.get() + got, n - got, static_cast<off_t>(got));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return LoadResult::ReadFailed;
      if (r == 0) break;  // the file shrank meanwhile: keep what it still holds
      got += static_cast<size_t>(r);
    }
    text = std::make_unique<CTextBuffer>(std::move(bytes), got);
  }
  try {
    SetText(std::move(text));
  } catch (const std::bad_alloc&) {
    ClearLines();
    errno = ENOMEM;
    return LoadResult::OutOfMemory;
  }
  return LoadResult::Ok;
}

CQuorvinDoc::LoadResult CQuorvinDoc::Serialize(int fd, const std::string& path) {
  ClearLines();
  if (m_strMediaPath.empty()) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return LoadResult::ReadFailed;
    const LoadResult r = ReadText(fd, static_cast<size_t>(st.st_size));
    if (r != LoadResult::Ok) return r;
  }
  m_bNewContent = true;
  m_strPathName = path;
  if (CQuorvinApp* app = AfxGetQuorvinApp()) app->AddToRecentFileList(path);
  m_strShownPath = path;
  if (CFrameServices* frame = AfxGetFrameServices()) frame->ShowPathInTree(path);
  return LoadResult::Ok;
}

bool CQuorvinDoc::OnOpenDocument(const std::string& path) {
  // A file named on the command line arrives later, as a selection in the tree.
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

  CFrameServices* frame = AfxGetFrameServices();
  if (frame) frame->SwitchView(viewKind);
  ClearLines();
  if (frame) frame->AdmitInFilter(path);
  m_strPathName = path;
  m_strShownPath = path;

  // Non-blocking, so that a pipe or device given a text name cannot hang the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    ReportLoadFailure(LoadResult::OpenFailed, errno, path);
    return false;
  }
  struct stat st {};
  LoadResult result = LoadResult::Ok;
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    result = LoadResult::OpenFailed;
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    result = LoadResult::OpenFailed;
    error = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
  } else if (st.st_size != 0) {
    result = Serialize(fd, path);
    error = errno;
  }
  ::close(fd);
  if (result != LoadResult::Ok) {
    ReportLoadFailure(result, error, path);
    return false;
  }
  SetTitle(GetFileNameOfPath(path));
  return true;
}

void CQuorvinDoc::ReportLoadFailure(LoadResult result, int error, const std::string& path) const {
  const bool ja = AfxGetQuorvinApp() && AfxGetQuorvinApp()->m_bJapanese;
  const QString name = CodePage::PathToQString(path);
  QString text;
  if (result == LoadResult::OutOfMemory || error == ENOMEM) {
    text = ja ? QString("メモリが不足しているため、%1 を開けません。") : QString("There is not enough memory to open %1.");
  } else if (error == ENOENT || error == ENOTDIR) {
    text = ja ? QString("%1 が見つかりません。") : QString("%1 was not found.");
  } else if (error == EACCES || error == EPERM || error == EISDIR) {
    text = ja ? QString("%1 へのアクセスが拒否されました。") : QString("Access to %1 was denied.");
  } else if (error == EMFILE || error == ENFILE) {
    text = ja ? QString("開いているファイルが多すぎるため、%1 を開けませんでした。")
              : QString("%1 could not be opened because there are too many open files.");
  } else if (result == LoadResult::ReadFailed) {
    text = ja ? QString("%1 の読み込み中にエラーが発生しました。") : QString("An unexpected error occurred while reading %1.");
  } else {
    text = ja ? QString("ドキュメントを開くことに失敗しました。\n%1") : QString("Failed to open document.\n%1");
  }
  AfxMessageBox(text.arg(name), QMessageBox::Warning);
}

void CQuorvinDoc::SetTitle(const std::string& title) {
  m_strTitle = title;
  if (CFrameServices* frame = AfxGetFrameServices(); frame && frame->GetDocument() == this) frame->OnUpdateFrameTitle();
}
