#pragma once
// The modeless progress dialog of a batch conversion: which file is converted, how far the
// run has come, and a Cancel button (or Escape) that asks whoever listens to stop.

#include <QDialog>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

class CFileProgress : public QDialog {
  Q_OBJECT
public:
  enum { IDD = 101, IDC_FROM = 1045, IDC_TO = 1046, IDC_PROGRESS = 1044, IDC_CANCEL = 1047 };

  explicit CFileProgress(QWidget* owner);

  void SetFrom(const std::string& text);
  void SetTo(const std::string& text);
  QProgressBar* Progress() const { return m_wndProgress; }
  QLabel* FromLabel() const { return m_wndFrom; }
  QLabel* ToLabel() const { return m_wndTo; }
  QLabel* FromCaption() const { return m_wndFromCaption; }
  QLabel* ToCaption() const { return m_wndToCaption; }
  QPushButton* CancelButton() const { return m_wndCancel; }

Q_SIGNALS:
  // The user asked to stop; the dialog stays until its owner closes it.
  void cancelRequested();

protected:
  void reject() override;  // Escape asks to cancel too; only the owner closes the dialog

private:
  QLabel* m_wndFromCaption = nullptr;
  QLabel* m_wndToCaption = nullptr;
  QLabel* m_wndFrom = nullptr;
  QLabel* m_wndTo = nullptr;
  QProgressBar* m_wndProgress = nullptr;
  QPushButton* m_wndCancel = nullptr;
};
