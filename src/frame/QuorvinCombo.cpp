#include "frame/QuorvinCombo.h"

#include <QLineEdit>

#include "app/PathServices.h"
#include "frame/MainFrame.h"

CQuorvinCombo::CQuorvinCombo(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setFixedWidth(70);
  connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    setEditText(itemText(index));
    if (CMainFrame* f = AfxGetMainFrame()) f->RedrawRightView(f->ViewKind());
  });
}

CQuorvinCombo::~CQuorvinCombo() = default;

void CQuorvinCombo::FillList(const std::string& list) {
  m_strList = list;
  clear();
  for (const std::string& piece : SplitString(list, '\n')) addItem(QString::fromStdString(piece));
  if (count() > 0) setCurrentIndex(0);
  m_strSaved = currentText().toStdString();
}

std::string CQuorvinCombo::Text() const { return currentText().toStdString(); }
