#pragma once
// The single document: the text lines of a text file, or the path of the image or media
// file on show. Every file the user opens passes through OnOpenDocument.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>
#include <ctime>

#include "app/CommandTarget.h"
#include "text/TextBuffer.h"
#include "text/TextFind.h"
#include <atomic>
#include <thread>

class QFileSystemWatcher;
class QSocketNotifier;

class CQuorvinDoc : public CCmdTarget {
public:
  CQuorvinDoc();
  ~CQuorvinDoc() override;

  bool OnOpenDocument(const std::string& path);
  bool OnNewDocument();
  // The document is never written.
  bool OnSaveDocument(const std::string&) { return true; }
  void DeleteContents() {}

  // Replaces the lines with those of the buffer (its bytes plus one spare byte, which
  // gets a NUL); the lines point into the buffer, which the document keeps. The encoding
  // is found out (byte-order mark, UTF-8, the detector, the legacy code page) unless one
  // was chosen; a UTF-16 text is shown from a UTF-8 copy.
  void SetText(std::unique_ptr<CTextBuffer> buffer);

  // The encoding chosen for the text, 0 for finding it out; takes effect at the next load.
  void SetEncodingChoice(int codePage) { m_nEncodingChoice = codePage; }
  int EncodingChoice() const { return m_nEncodingChoice; }
  // Loads the shown text file again (a new encoding, or its new content), keeping the
  // caret's line; false when it cannot be read.
  bool ReloadText();
  // The line the view puts the caret on after a reload (-1 for none); clears it.
  int TakeReloadLine() { return std::exchange(m_nReloadLine, -1); }
  void SetReloadLine(int line) { m_nReloadLine = line; }
  // True when the shown file changed on disk since it was loaded.
  bool ChangedOnDisk() const { return m_bChangedOnDisk; }
  // Compares the file on disk with the one loaded; says so in the status bar once.
  void CheckFileOnDisk();

  // A search of the lines on a thread of its own; the lines stay until it has ended.
  void StartFind(const FindQuery& query, size_t from, bool bForward);
  bool FindRunning() const { return m_findThread.joinable() && !m_bFindDone.load(); }
  // True once a search has ended, with its result; the next call is false again.
  bool TakeFindResult(FindMatch& match);
  // The share of the text searched, in thousandths.
  int FindProgress() const { return m_nFindProgress.load(); }
  void CancelFind();
  // Splits a buffer into lines (no list for n == 0); writes a NUL at p[n].
  static std::vector<std::string_view> SplitLines(char* p, size_t n);

  void SetShownPath(const std::string& path) { m_strShownPath = path; }
  std::string GetShownPath() const { return m_strShownPath; }
  const std::string& GetPathName() const { return m_strPathName; }
  const std::string& GetTitle() const { return m_strTitle; }
  // The document's title, shown in the main window's caption.
  void SetTitle(const std::string& title);

  std::string m_strMediaPath;
  int m_nLongestLine = 0;
  CTextLines m_arrLines;  // into the text buffer
  bool m_bNewContent = false;
  int m_nLineCount = 0;
  std::string m_strShownPath;
  // The encoding of the text (a code page) and the one its lines are in: the same, but
  // UTF-8 for a UTF-16 text.
  int m_nCodePage = 0;
  int m_nLinesCodePage = 0;

protected:
  // The buffer for a file's bytes plus one; nullptr when memory is short.
  virtual std::unique_ptr<char[]> AllocateText(size_t n);

private:
  enum class LoadResult { Ok, OpenFailed, ReadFailed, OutOfMemory };
  // The load of an opened file: the text (for a text file), then the bookkeeping of a
  // loaded file. errno tells why it failed.
  LoadResult Serialize(int fd, const std::string& path);
  LoadResult ReadText(int fd, size_t n);
  void ClearLines();
  void ReportLoadFailure(LoadResult result, int error, const std::string& path) const;

public:
  // What tells a file from the one loaded: the same file, size and time of change.
  struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    bool operator==(const FileStamp& o) const {
      return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
  };

private:
  void WatchFile(const std::string& path, const FileStamp& stamp);
  // Opens a regular file for reading; -1 with error set when it cannot.
  static int OpenTextFile(const std::string& path, struct stat& st, int& error);
  void StopWatching();

  std::unique_ptr<CTextBuffer> m_buffer;     // the file's bytes
  std::unique_ptr<CTextBuffer> m_converted;  // the UTF-8 of a UTF-16 file
  int m_nEncodingChoice = 0;
  int m_nReloadLine = -1;
  bool m_bChangedOnDisk = false;
  FileStamp m_stamp;
  std::string m_strWatched;
  std::unique_ptr<QFileSystemWatcher> m_pWatcher;
  std::unique_ptr<QSocketNotifier> m_pCopyNotice;
  std::thread m_findThread;
  std::atomic<bool> m_bFindCancel{false};
  std::atomic<bool> m_bFindDone{false};
  std::atomic<int> m_nFindProgress{0};
  FindQuery m_findQuery;
  FindMatch m_findResult;
  std::string m_strPathName;
  std::string m_strTitle;
};
