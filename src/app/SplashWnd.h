#pragma once
// The start-up splash: a 180 x 120 picture with the program's name.

#include <QImage>
#include <QWidget>
#include <string>

class CSplashWnd : public QWidget {
  Q_OBJECT
public:
  CSplashWnd(const QString& resource, int width, int height);
  // Shows the window centred on the screen.
  bool Create();
  // Draws m_strText once over the picture.
  void DrawText();

  int m_nHeight;
  int m_nWidth;
  QImage m_pImage;
  std::string m_strText;
  bool m_bLoaded = false;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  bool m_bDrawText = false;
};
