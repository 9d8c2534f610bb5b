#pragma once
// The options sheet "Option": one tab per page, OK and Cancel.

#include <QDialog>

class QDialogButtonBox;
class QTabWidget;
class CPageFiletype;
struct QuorvinSettings;

class COptionSheet : public QDialog {
  Q_OBJECT
public:
  COptionSheet(QuorvinSettings& settings, bool bJapanese, QWidget* parent = nullptr);

  CPageFiletype* FiletypePage() const { return m_pPageFiletype; }
  QDialogButtonBox* Buttons() const { return m_pButtons; }
  QTabWidget* Tabs() const { return m_pTabs; }

  // OK: every page applies, then the sheet closes.
  void accept() override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  QTabWidget* m_pTabs;
  CPageFiletype* m_pPageFiletype;
  QDialogButtonBox* m_pButtons;
};

// The Option command: runs the sheet on the application's settings.
void ShowOptionsSheet(QWidget* parent);
