#pragma once
// The pages of the conversion settings and the two sheets made of them: "Convert Files"
// (folders, size, turn, JPEG) for the batch conversion and "Picture Setting" (size, turn,
// JPEG) for Save As. A page is set up the first time it is shown; a page never shown keeps
// its starting values.

#include <QDialog>
#include <QFrame>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "convert/ConvertImage.h"
#include "platform/imaging/Image.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

// The toolkit's reading of an integer field: blanks around an optional sign and digits.
bool ParseDialogInt(const QString& text, int& value);
// The preview's rectangle inside the area: as large as fits, aspect kept, centred.
QRect FitPreviewRect(const QRect& area, QSize preview);

class CPropertyPage : public QWidget {
  Q_OBJECT
public:
  explicit CPropertyPage(const QString& caption);
  const QString& Caption() const { return m_strCaption; }
  // Called once, the first time the page is shown.
  virtual void OnInitDialog() {}
  // Leaving the page or OK on it: false keeps the sheet open on this page.
  virtual bool OnKillActive() { return true; }
  // OK, for every page that was set up, before any page takes its values: false keeps the
  // sheet open on this page.
  virtual bool OnValidate() { return true; }
  // OK, for every page that was set up.
  virtual void OnOK() {}
  bool m_bInitialized = false;

private:
  QString m_strCaption;
};

class CPropertySheet : public QDialog {
  Q_OBJECT
public:
  CPropertySheet(const QString& title, QWidget* parent);
  void AddPage(CPropertyPage* page);
  int DoModal();
  QTabWidget* Tabs() const { return m_wndTabs; }
  CPropertyPage* ActivePage() const;
  QPushButton* OkButton() const { return m_wndOk; }
  QPushButton* CancelButton() const { return m_wndCancel; }

  void accept() override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void OnTabChanged(int index);
  void InitPage(int index);

  QTabWidget* m_wndTabs = nullptr;
  QPushButton* m_wndOk = nullptr;
  QPushButton* m_wndCancel = nullptr;
  std::vector<CPropertyPage*> m_pages;
  int m_nActive = 0;
  bool m_bReverting = false;
};

// An up-down control bound to a numeric edit.
class CUpDown : public QWidget {
  Q_OBJECT
public:
  CUpDown(QLineEdit* buddy, QWidget* parent);
  void SetRange(int lower, int upper) { m_nLower = lower, m_nUpper = upper; }
  void Step(int delta);
  QToolButton* Up() const { return m_wndUp; }
  QToolButton* Down() const { return m_wndDown; }

private:
  QLineEdit* m_pBuddy;
  QToolButton* m_wndUp;
  QToolButton* m_wndDown;
  int m_nLower = 0, m_nUpper = 100;
};

class CPageSelectFolder : public CPropertyPage {
  Q_OBJECT
public:
  CPageSelectFolder();
  void OnInitDialog() override;
  bool OnValidate() override;

  std::string m_strSource;
  std::string m_strDest;
  bool m_bSubfolders = true;
  std::string m_strTargetExt;
  std::vector<std::string> m_arrExt;
  bool m_bReplace = false;

  QLineEdit* m_wndSource = nullptr;  // 1000
  QLineEdit* m_wndDest = nullptr;    // 1001
  QPushButton* m_wndChooseSource = nullptr;  // 1034
  QPushButton* m_wndChooseDest = nullptr;    // 1035
  QCheckBox* m_wndSubfolders = nullptr;      // 1036
  QRadioButton* m_wndKeep = nullptr;         // 1037
  QRadioButton* m_wndChange = nullptr;       // 1038
  QComboBox* m_wndFormat = nullptr;          // 1039
  QCheckBox* m_wndReplace = nullptr;

private:
  void OnKeep();
  void OnChange();
  void Choose(QLineEdit* edit, QLabel* label);
  std::string SelectedExt() const;
  QLabel* m_wndSourceLabel = nullptr;
  QLabel* m_wndDestLabel = nullptr;
};

class CPagePicSize : public CPropertyPage {
  Q_OBJECT
public:
  CPagePicSize();
  void OnInitDialog() override;
  bool OnKillActive() override;

  int m_nPercent = 100;
  int m_nWidth = 1024;
  int m_nHeight = 768;
  bool m_bBySize = false;
  double m_dRatio = 4.0 / 3.0;
  int m_bKeepRatio = 1;
  bool m_bUpdating = false;

  QRadioButton* m_wndByPercent = nullptr;  // 1018
  QRadioButton* m_wndBySize = nullptr;     // 1019
  QLineEdit* m_wndPercent = nullptr;       // 1000
  QLineEdit* m_wndWidth = nullptr;         // 1001
  QLineEdit* m_wndHeight = nullptr;        // 1002
  CUpDown* m_wndPercentSpin = nullptr;     // 1017
  CUpDown* m_wndWidthSpin = nullptr;       // 1030
  CUpDown* m_wndHeightSpin = nullptr;      // 1031
  QCheckBox* m_wndKeepRatio = nullptr;     // 1023

private:
  void ApplyMode(bool bBySize);
  void OnPercentChanged();
  void OnSizeChanged(QLineEdit* changed, QLineEdit* other, bool bWidth);
};

class CPreviewArea : public QFrame {
  Q_OBJECT
public:
  explicit CPreviewArea(class CPagePicRotate* page);

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  CPagePicRotate* m_pPage;
};

class CPagePicRotate : public CPropertyPage {
  Q_OBJECT
public:
  CPagePicRotate();
  void OnInitDialog() override;
  // The preview, made from the application's icon when the page has none.
  const Imaging::CImage& Preview();

  bool m_bMirrorH = false;
  bool m_bMirrorV = false;
  int m_nTurns = 0;
  std::unique_ptr<Imaging::CImage> m_pPreview;

  QPushButton* m_wndMirrorH = nullptr;  // 1025
  QPushButton* m_wndMirrorV = nullptr;  // 1026
  QPushButton* m_wndLeft = nullptr;     // 1027
  QPushButton* m_wndRight = nullptr;    // 1028
  CPreviewArea* m_wndPreview = nullptr; // 1029

private:
  void ApplyStoredSettings();
  void Turn(int rotateFlip);
};

class CPageJpg : public CPropertyPage {
  Q_OBJECT
public:
  CPageJpg();
  void OnInitDialog() override;
  bool OnKillActive() override;
  void OnOK() override;

  int m_nQuality = 60;
  QLineEdit* m_wndQuality = nullptr;  // 1059
};

// "Convert Files": the options after OK, false for Cancel. Source and destination start as given.
bool ShowConvertSheet(QWidget* parent, ConvertOptions& options);

// "Picture Setting" for Save As, starting from and writing back the given values.
bool ShowPictureSettings(QWidget* parent, const Imaging::CImage& image, bool& bBySize, float& fScale, int& nWidth,
                         int& nHeight, bool& bMirrorH, bool& bMirrorV, int& nTurns);
