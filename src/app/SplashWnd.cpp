#include "app/SplashWnd.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

CSplashWnd::CSplashWnd(const QString& resource, int width, int height)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
  m_pImage = QImage(resource);
  m_bLoaded = !m_pImage.isNull();
  m_nWidth = m_bLoaded ? m_pImage.width() : 0;
  m_nHeight = m_bLoaded ? m_pImage.height() : 0;
  if (width) m_nWidth = width;
  if (height) m_nHeight = height;
  setAttribute(Qt::WA_NoSystemBackground);
  setObjectName("splash");
}

bool CSplashWnd::Create() {
  resize(m_nWidth, m_nHeight);
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect r = s->availableGeometry();
    move(r.center() - QPoint(m_nWidth / 2, m_nHeight / 2));
  }
  if (!m_strText.empty()) setWindowTitle(QString::fromStdString(m_strText));
  show();
  return true;
}

void CSplashWnd::DrawText() {
  m_bDrawText = true;
  repaint();
  m_bDrawText = false;
}

void CSplashWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(rect(), m_pImage);
  if (m_bDrawText && !m_strText.empty()) {
    const QString text = QString::fromStdString(m_strText);
    const QFontMetrics fm(font());
    const int x = (180 - fm.horizontalAdvance(text)) / 4;
    p.drawText(x, 120 / 2 + fm.ascent(), text);
  }
}
