#pragma once
// The zoom box on the zoom bar: an editable combo box holding the zoom text ("150%", "X%").
// It keeps no zoom value itself; every change has the frame redisplay the right view,
// which reads the text back. Drawn flat, with a lit frame under the pointer.

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QTimer>
#include <string>

inline constexpr int ZOOM_BOX_CX = 70;
inline constexpr double ZOOM_TYPED_MIN = 1;
inline constexpr double ZOOM_TYPED_MAX = 5000;

// True for a zoom text the view can take: "X%" (fit), or a plain positive number of per
// cent from 1 to 5000 ("150", "12.5%"), blanks around it allowed.
bool IsValidZoomText(const std::string& text);

class CQuorvinCombo : public QComboBox {
  Q_OBJECT
public:
  explicit CQuorvinCombo(QWidget* parent = nullptr);
  ~CQuorvinCombo() override;

  // Fills the list from a "\n"-separated text, selects item 0 and remembers its text.
  void FillList(const std::string& list);
  std::string Text() const;
  // Zoom out, in, fit or full size (the command id) moves the selection along the list;
  // false when nothing changed.
  bool StepZoom(int nID);
  // Puts a text of the list in place as the zoom in force; false when it is not listed.
  bool SelectText(const std::string& text);
  // Drops whatever was typed and not taken: the box shows the zoom in force again.
  void RestoreZoomInForce();
  // Before a new view reads the box: a valid text becomes the zoom in force, any other is
  // dropped for the zoom in force.
  void SettleZoomText();

  // The key handling that runs before normal dispatch; true when the key was used up.
  bool PreTranslateKey(int key);
  // The frame look the box shows now: 1 flat, 2 hot (lit), 3 pressed.
  int FrameKind() const;
  bool IsTracking() const { return m_timer.isActive(); }

  std::string m_strSaved;  // the zoom in force: what the view was last given
  std::string m_strList;
  QFont m_pFont;
  int m_cxButton = 0;
  bool m_bLButtonDown = false;
  bool m_bPainted = false;
  bool m_bHasFocus = false;
  bool m_bFlat = true;
  QColor m_crHilite;
  QColor m_crShadow;
  QColor m_crFace;

protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void changeEvent(QEvent* e) override;
  void hidePopup() override;

private:
  void ReadColours();
  void FitWidth();
  void RedrawView();
  void OnSelChange(int index);
  void StartTracking();
  void OnTimer();
  bool CursorInside() const;
  void DrawCombo(QPainter& p, int kind, const QColor& topLeft, const QColor& bottomRight);

  QTimer m_timer;
};
