#include "tree/LeftView.h"

CLeftView::CLeftView(CQuorvinDoc* pDoc, QWidget* parent) : QTreeWidget(parent), CQuorvinViewBase(pDoc) {
  setHeaderHidden(true);
}

CLeftView::~CLeftView() = default;

void CLeftView::OnInitialUpdate() { m_bBusy = false; }

void CLeftView::ContributeState(QJsonObject& state) const {}

std::string CLeftView::GetSelectedPath() const { return {}; }
bool CLeftView::SelectPath(const std::string& path) { return false; }
void CLeftView::Refresh() {}

QTreeWidgetItem* CLeftView::GetFirstFileItem() const { return nullptr; }
QTreeWidgetItem* CLeftView::GetPrevFileItem() const { return nullptr; }
QTreeWidgetItem* CLeftView::GetNextFileItem() const { return nullptr; }
QTreeWidgetItem* CLeftView::GetLastFileItem() const { return nullptr; }
void CLeftView::SelectFirstFile() {}
void CLeftView::SelectPrevFile() {}
void CLeftView::SelectNextFile() {}
void CLeftView::SelectLastFile() {}
bool CLeftView::CanSelectParent() const { return false; }
void CLeftView::SelectParent() {}
