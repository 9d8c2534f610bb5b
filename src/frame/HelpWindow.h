#pragma once
// The help window: the program's own help page.

#include <QDialog>

class CHelpWindow : public QDialog {
  Q_OBJECT
public:
  explicit CHelpWindow(QWidget* parent);
  // Shows the help window (one per frame), raising it when it is already open.
  static CHelpWindow* Show(QWidget* parent);
  QString PagePath() const { return m_strPage; }

private:
  QString m_strPage;
};
