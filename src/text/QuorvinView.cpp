#include "text/QuorvinView.h"

CQuorvinView::CQuorvinView(CQuorvinDoc* pDoc, QWidget* parent) : QAbstractScrollArea(parent), CQuorvinViewBase(pDoc) {}
CQuorvinView::~CQuorvinView() = default;

void CQuorvinView::OnInitialUpdate() {}

void CQuorvinView::ContributeState(QJsonObject& state) const {}
