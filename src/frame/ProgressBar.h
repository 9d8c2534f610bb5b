#pragma once
// A progress bar that places itself in a pane of the main window's status bar, after an
// optional caption, and gives the pane its previous text back when it goes away.

#include <QPointer>
#include <QProgressBar>
#include <QRect>
#include <string>

class QStatusBar;

// Where the bar goes in its pane: after the caption and four blanks, nSize percent of the
// rest, a tenth of the height free above and below.
QRect ProgressBarRect(const QRect& pane, int captionCx, int blankCx, bool bCaption, int nSize);

class CProgressBar : public QProgressBar {
  Q_OBJECT
public:
  CProgressBar();
  CProgressBar(const std::string& caption, int nSize, int nMaxValue, bool bSmooth = false, int nPane = 0);
  ~CProgressBar() override;

  bool Create(const std::string& caption, int nSize, int nMaxValue, bool bSmooth = false, int nPane = 0);
  // Fits the bar into its pane again.
  void Resize();
  // Hides the bar and restores the pane's text.
  void Clear();

  void SetPos(int nPos);
  // One step forward; past the end it starts over from the beginning.
  void StepIt();
  void SetStep(int nStep) { m_nStep = nStep; }
  int Pos() const { return m_nPos; }
  // A new caption in front of the bar.
  void SetText(const std::string& caption);

  int m_nSize = 100;
  int m_nPane = 0;
  std::string m_strMessage;
  std::string m_strPrevText;
  QRect m_rcLast;

protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

private:
  static QStatusBar* FindStatusBar();
  QWidget* Pane() const;
  int FilledWidth(int nPos) const;
  void MoveTo(int nPos);

  // Held as a plain widget: it is still looked at while the status bar, its parent, is being
  // destroyed and is no longer a status bar.
  QPointer<QWidget> m_pStatusBar;
  bool m_bSmooth = false;
  int m_nStep = 1;
  int m_nPos = 0;  // the position; the bar is redrawn only when the filled part moves
};
