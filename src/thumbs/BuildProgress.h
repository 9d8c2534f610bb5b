#pragma once
// The progress a folder build shows in status-bar pane 0: a caption, a bar over the
// entries and a text that follows the build.

#include <string>

class CBuildProgress {
public:
  CBuildProgress(const std::string& caption, int size, int maximum);
  ~CBuildProgress();
  CBuildProgress(const CBuildProgress&) = delete;
  CBuildProgress& operator=(const CBuildProgress&) = delete;

  void SetText(const std::string& text);
  void StepIt();

private:
  int m_nPos = 0;
  int m_nMax = 0;
};
