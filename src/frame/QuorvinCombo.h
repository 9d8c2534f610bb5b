#pragma once
// The zoom box on the zoom bar: an editable combo box holding the zoom text ("150%", "X%").

#include <QComboBox>
#include <string>

class CQuorvinCombo : public QComboBox {
  Q_OBJECT
public:
  explicit CQuorvinCombo(QWidget* parent = nullptr);
  ~CQuorvinCombo() override;

  // Fills the list from a "\n"-separated text, selects item 0 and remembers its text.
  void FillList(const std::string& list);
  std::string Text() const;

  std::string m_strSaved;
  std::string m_strList;
};
