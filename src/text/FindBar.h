#pragma once
// The text view's find bar: the text to find, match case, whole word, next and previous,
// and a line for the search's progress and outcome.

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

class CFindBar : public QWidget {
  Q_OBJECT
public:
  explicit CFindBar(bool bJapanese, QWidget* parent = nullptr);

  QString Text() const;
  bool MatchCase() const;
  bool WholeWord() const;
  void SetMessage(const QString& text);
  // Shows the bar with the text field focused and selected.
  void Open();
  QLineEdit* Field() const { return m_pEdit; }

Q_SIGNALS:
  void FindRequested(bool bForward);
  void Closed();

protected:
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool HandleKey(QKeyEvent* e);

  QLineEdit* m_pEdit;
  QCheckBox* m_pCase;
  QCheckBox* m_pWord;
  QLabel* m_pMessage;
};
