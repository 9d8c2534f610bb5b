#pragma once
// The single document: the text lines of a text file, or the path of the image or media
// file on show. Every file the user opens passes through OnOpenDocument.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame/CommandTarget.h"

class CQuorvinDoc : public CCmdTarget {
public:
  CQuorvinDoc();
  ~CQuorvinDoc() override;

  bool OnOpenDocument(const std::string& path);
  bool OnNewDocument();
  void DeleteContents() {}

  // Replaces the lines with those of the buffer; the buffer holds one spare byte after n.
  void SetText(char* buffer, size_t n);
  // Splits a buffer into lines (no list for n == 0); writes a NUL at p[n].
  static std::vector<std::string_view> SplitLines(char* p, size_t n);

  void SetShownPath(const std::string& path) { m_strShownPath = path; }
  std::string GetShownPath() const { return m_strShownPath; }
  const std::string& GetPathName() const { return m_strPathName; }
  const std::string& GetTitle() const { return m_strTitle; }

  std::string m_strMediaPath;
  int m_nLongestLine = 0;
  std::vector<std::string_view> m_arrLines;  // views into m_buffer
  bool m_bNewContent = false;
  int m_nLineCount = 0;
  std::string m_strShownPath;

private:
  // Reads the whole file as text; false when it cannot be opened or read.
  bool LoadFile(const std::string& path);
  void ClearLines();

  std::unique_ptr<char[]> m_buffer;
  std::string m_strPathName;
  std::string m_strTitle;
};
