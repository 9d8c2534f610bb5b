#include "thumbs/FolderView.h"

#include "text/QuorvinDoc.h"

CFolderView::CFolderView(CQuorvinDoc* pDoc, QWidget* parent) : QAbstractScrollArea(parent), CQuorvinViewBase(pDoc) {}
CFolderView::~CFolderView() = default;

void CFolderView::OnInitialUpdate() {}

void CFolderView::ContributeState(QJsonObject& state) const {}

void CFolderView::ShowFolder(const std::string& path) {
  m_strFolder = path;
  if (m_pDocument) m_pDocument->SetShownPath(path);
}
