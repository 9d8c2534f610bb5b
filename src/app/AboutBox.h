#pragma once
// The About box: no caption, fades in to alpha 235 and out again on OK, dragged by its body.

#include <QDialog>
#include <QPoint>

class CAboutBox : public QDialog {
  Q_OBJECT
public:
  explicit CAboutBox(QWidget* parent = nullptr);
  int Tick() const { return m_nTick; }

protected:
  void showEvent(QShowEvent* e) override;
  void timerEvent(QTimerEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

private:
  void OnOK();
  void SetAlpha(int alpha);
  int m_nTick = 0;
  int m_nTimer = 0;
  QPoint m_ptDrag;
  bool m_bDragging = false;
};
