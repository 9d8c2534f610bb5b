/*
 * Shows the caption in the status bar on construction and puts the idle message back on
 * destruction, so the object's scope bounds the display; each write is skipped when there is no
 * main frame.
 */
#include "thumbs/BuildProgress.h"

#include "frame/MainFrame.h"
#include "resources/CommandIds.h"
#include "resources/Strings.h"

CBuildProgress::CBuildProgress(const std::string& caption, int size, int maximum) : m_nMax(maximum) {
  if (CMainFrame* frame = AfxGetMainFrame()) frame->SetStatusText(0, caption);
}

CBuildProgress::~CBuildProgress() {
  if (CMainFrame* frame = AfxGetMainFrame()) frame->SetStatusText(0, LoadResString(ID_IDLE_MESSAGE));
}

void CBuildProgress::SetText(const std::string& text) {
  if (CMainFrame* frame = AfxGetMainFrame()) frame->SetStatusText(0, text);
}

void CBuildProgress::StepIt() {
  if (m_nPos < m_nMax) ++m_nPos;
}
