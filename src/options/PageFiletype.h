#pragma once
// The file-type page of the options sheet: which types get "Open with Quorvin", and the
// program the entries start.

#include <QPixmap>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/FileTypes.h"

class QLabel;
class QLineEdit;
class QPushButton;
class CColumnSortList;
struct QuorvinSettings;

class CPageFiletype : public QWidget {
  Q_OBJECT
public:
  // The page works on these settings (the application's in the program).
  explicit CPageFiletype(QuorvinSettings& settings, QWidget* parent = nullptr);
  ~CPageFiletype() override;

  QString Title() const;
  // Fills the page from the settings.
  bool OnInitDialog();
  // The sheet was confirmed: registers the ticked types, removes the others, and records
  // both settings.
  bool OnApply();
  void OnSelectAll();
  void OnClear();
  void OnChangePath();

  QLineEdit* m_editPath;
  CColumnSortList* m_list;
  std::vector<QPixmap> m_images;  // 16 x 16 on white, item i shows image i
  int m_nRows = 0;
  std::unique_ptr<FileTypeEntry[]> m_pRows;

  QLabel* m_wndIntro;
  QPushButton* m_btnChange;
  QPushButton* m_btnSelectAll;
  QPushButton* m_btnClear;

private:
  QuorvinSettings& m_settings;
  std::string m_strPath;  // the bytes behind the path shown in the edit box
};
