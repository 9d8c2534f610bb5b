#pragma once
// The single document: the text lines of a text file, or the path of the image or media
// file on show. Every file the user opens passes through OnOpenDocument.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandTarget.h"
#include "text/TextBuffer.h"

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
  // gets a NUL); the lines point into the buffer, which the document keeps.
  void SetText(std::unique_ptr<CTextBuffer> buffer);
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
  // The text is UTF-8 (a byte-order mark, or valid UTF-8 with multi-byte characters).
  bool m_bUtf8Text = false;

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

  std::unique_ptr<CTextBuffer> m_buffer;
  std::string m_strPathName;
  std::string m_strTitle;
};
