#include "text/QuorvinDoc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <new>
#include <thread>

#include "app/FileTypes.h"
#include "app/FolderItems.h"
#include "app/MessageBox.h"
#include "app/PathServices.h"
#include "app/QuorvinApp.h"
#include "frame/FrameServices.h"
#include "platform/codepage/CodePage.h"
#include "platform/codepage/Encoding.h"
#include "platform/fileio/RegularFile.h"
#include "resources/Strings.h"
#include "text/TextCodePage.h"

CQuorvinDoc::CQuorvinDoc() = default;
CQuorvinDoc::~CQuorvinDoc() { CancelFind(); }

bool CQuorvinDoc::OnNewDocument() {
  SetTitle("");
  return true;
}

void CQuorvinDoc::ClearLines() {
  CancelFind();  // the search reads the lines about to go
  m_arrLines.clear();
  m_nLineCount = 0;
  m_converted.reset();
  m_buffer.reset();
  m_nCodePage = m_nLinesCodePage = 0;
}

// ---------------------------------------------------------------- splitting

std::vector<std::string_view> CQuorvinDoc::SplitLines(char* p, size_t n) {
  std::vector<std::string_view> lines;
  bool nonAscii = false;
  SplitText(p, n, nonAscii, [&](size_t start, size_t end) { lines.emplace_back(p + start, end - start); });
  return lines;
}

namespace {

// Bytes of a text that are not UTF-8 the detector looks at.
constexpr size_t DETECT_BYTES = 2 << 20;

// The code page for a text that is neither UTF-8 nor marked: the detector's guess, else
// the character set chosen for the font, else the locale's legacy code page.
int GuessCodePage(const char* p, size_t n) {
  const int detected = CodePage::DetectCodePage(p, std::min(n, DETECT_BYTES));
  if (detected != 0 && detected != CodePage::CP_UTF8 && detected != CodePage::CP_UTF16LE &&
      detected != CodePage::CP_UTF16BE)
    return detected;
  const CQuorvinApp* app = AfxGetQuorvinApp();
  // The stored default (128) is no choice of the user's: it follows the locale.
  if (app && app->m_nFontCharSet != 128) return TextCodePage::CodePageFromCharSet(app->m_nFontCharSet);
  return CodePage::LocaleLegacyCodePage();
}

}  // namespace

void CQuorvinDoc::SetText(std::unique_ptr<CTextBuffer> buffer) {
  m_arrLines.clear();
  m_converted.reset();
  char* p = buffer->Data();
  const size_t n = buffer->Size();
  size_t bom = 0;
  const int marked = CodePage::CodePageFromBom(p, n, bom);
  int codePage = m_nEncodingChoice != 0 ? m_nEncodingChoice : marked;
  // A mark of another encoding than the chosen one is part of the text.
  if (codePage != marked) bom = 0;
  size_t longest = 0;
  if (codePage == CodePage::CP_UTF16LE || codePage == CodePage::CP_UTF16BE) {
    std::unique_ptr<CTextBuffer> utf8 = ConvertUtf16Text(p + bom, n - bom, codePage == CodePage::CP_UTF16BE);
    SplitInfo info;
    longest = m_arrLines.Split(utf8->Data(), utf8->Size(), info, false);
    m_converted = std::move(utf8);
    m_nLinesCodePage = CodePage::CP_UTF8;
  } else {
    // The split checks on the way whether the text is UTF-8.
    SplitInfo info;
    longest = m_arrLines.Split(p + bom, n - bom, info);
    if (codePage == 0) codePage = info.bUtf8 ? CodePage::CP_UTF8 : GuessCodePage(p, n);
    m_nLinesCodePage = codePage;
  }
  m_buffer = std::move(buffer);
  m_nCodePage = codePage;
  m_nLineCount = SaturateToInt(m_arrLines.size());
  m_nLongestLine = SaturateToInt(longest);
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

namespace {

CQuorvinDoc::FileStamp StampOf(const struct stat& st) {
  return CQuorvinDoc::FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

}  // namespace

CQuorvinDoc::LoadResult CQuorvinDoc::Serialize(int fd, const std::string& path) {
  ClearLines();
  StopWatching();
  if (m_strMediaPath.empty()) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return LoadResult::ReadFailed;
    const LoadResult r = ReadText(fd, static_cast<size_t>(st.st_size));
    if (r != LoadResult::Ok) return r;
    WatchFile(path, StampOf(st));
  }
  m_bNewContent = true;
  m_strPathName = path;
  if (CQuorvinApp* app = AfxGetQuorvinApp()) app->AddToRecentFileList(path);
  m_strShownPath = path;
  if (CFrameServices* frame = AfxGetFrameServices()) frame->ShowPathInTree(path);
  return LoadResult::Ok;
}

int CQuorvinDoc::OpenTextFile(const std::string& path, struct stat& st, int& error) {
  // A pipe or device given a text name is refused before anything could wait on it.
  const int fd = OpenRegularFile(path);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  if (::fstat(fd, &st) != 0) {
    error = errno;
    ::close(fd);
    return -1;
  }
  return fd;
}

bool CQuorvinDoc::ReloadText() {
  if (!m_strMediaPath.empty() || m_strPathName.empty() || m_strShownPath != m_strPathName) return false;
  struct stat st {};
  int error = 0;
  const int fd = OpenTextFile(m_strPathName, st, error);
  if (fd < 0) {
    ReportLoadFailure(LoadResult::OpenFailed, error, m_strPathName);
    return false;
  }
  ClearLines();
  StopWatching();
  const LoadResult r = ReadText(fd, static_cast<size_t>(st.st_size));
  ::close(fd);
  if (r != LoadResult::Ok) {
    ReportLoadFailure(r, errno, m_strPathName);
    return false;
  }
  WatchFile(m_strPathName, StampOf(st));
  m_bNewContent = true;
  return true;
}

// ---------------------------------------------------------------- finding

void CQuorvinDoc::StartFind(const FindQuery& query, size_t from, bool bForward) {
  CancelFind();
  m_findQuery = query;
  m_bFindCancel = false;
  m_bFindDone = false;
  m_nFindProgress = 0;
  m_findThread = std::thread([this, from, bForward] {
    m_findResult = FindText(m_arrLines, m_findQuery, from, bForward, m_bFindCancel, &m_nFindProgress);
    m_bFindDone = true;
  });
}

bool CQuorvinDoc::TakeFindResult(FindMatch& match) {
  if (!m_findThread.joinable() || !m_bFindDone.load()) return false;
  m_findThread.join();
  match = m_findResult;
  return true;
}

void CQuorvinDoc::CancelFind() {
  if (!m_findThread.joinable()) return;
  m_bFindCancel = true;
  m_findThread.join();
}

// ---------------------------------------------------------------- changes on disk

void CQuorvinDoc::WatchFile(const std::string& path, const FileStamp& stamp) {
  m_stamp = stamp;
  m_bChangedOnDisk = false;
  m_strWatched = path;
  if (!m_pWatcher) {
    m_pWatcher = std::make_unique<QFileSystemWatcher>();
    QObject::connect(m_pWatcher.get(), &QFileSystemWatcher::fileChanged, m_pWatcher.get(), [this] { CheckFileOnDisk(); });
  }
  m_pWatcher->addPath(CodePage::PathToQString(path));
  // A leased file copied because another program is about to change it.
  if (!m_pCopyNotice && CTextBuffer::CopyNoticeFd() >= 0) {
    m_pCopyNotice = std::make_unique<QSocketNotifier>(CTextBuffer::CopyNoticeFd(), QSocketNotifier::Read);
    QObject::connect(m_pCopyNotice.get(), &QSocketNotifier::activated, m_pCopyNotice.get(), [this] {
      char drain[64];
      while (::read(CTextBuffer::CopyNoticeFd(), drain, sizeof drain) > 0) {}
      CheckFileOnDisk();
    });
  }
}

void CQuorvinDoc::StopWatching() {
  if (m_pWatcher && !m_pWatcher->files().isEmpty()) m_pWatcher->removePaths(m_pWatcher->files());
  m_strWatched.clear();
  m_bChangedOnDisk = false;
}

void CQuorvinDoc::CheckFileOnDisk() {
  if (m_strWatched.empty() || m_strWatched != m_strShownPath || !m_strMediaPath.empty()) return;
  // An editor that saves by replacing the file takes the watched one away: watch the new.
  const QString name = CodePage::PathToQString(m_strWatched);
  if (m_pWatcher && !m_pWatcher->files().contains(name)) m_pWatcher->addPath(name);
  struct stat st {};
  const bool same = ::stat(m_strWatched.c_str(), &st) == 0 && StampOf(st) == m_stamp;
  if (same || m_bChangedOnDisk) return;
  m_bChangedOnDisk = true;
  const bool ja = AfxGetQuorvinApp() && AfxGetQuorvinApp()->m_bJapanese;
  if (CFrameServices* frame = AfxGetFrameServices())
    frame->SetStatusText(0, LoadResString(IDS_FILE_CHANGED_ON_DISK, ja));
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

  m_nEncodingChoice = 0;  // a chosen encoding holds for the file it was chosen for
  struct stat st {};
  int error = 0;
  const int fd = OpenTextFile(path, st, error);
  if (fd < 0) {
    ReportLoadFailure(LoadResult::OpenFailed, error, path);
    return false;
  }
  LoadResult result = LoadResult::Ok;
  if (st.st_size != 0) {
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
    text = LoadResQString(IDS_OPEN_OUT_OF_MEMORY, ja);
  } else if (error == ENOENT || error == ENOTDIR) {
    text = LoadResQString(IDS_OPEN_NOT_FOUND, ja);
  } else if (error == EACCES || error == EPERM || error == EISDIR) {
    text = LoadResQString(IDS_OPEN_ACCESS_DENIED, ja);
  } else if (error == EMFILE || error == ENFILE) {
    text = LoadResQString(IDS_OPEN_TOO_MANY_FILES, ja);
  } else if (result == LoadResult::ReadFailed) {
    text = LoadResQString(IDS_OPEN_READ_ERROR, ja);
  } else {
    text = LoadResQString(IDS_OPEN_FAILED, ja);
  }
  AfxMessageBox(text.arg(name), QMessageBox::Warning);
}

void CQuorvinDoc::SetTitle(const std::string& title) {
  m_strTitle = title;
  if (CFrameServices* frame = AfxGetFrameServices(); frame && frame->GetDocument() == this) frame->OnUpdateFrameTitle();
}
