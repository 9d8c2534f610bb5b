#include "app/AboutBox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "app/QuorvinApp.h"

CAboutBox::CAboutBox(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName("aboutBox");
  auto* layout = new QHBoxLayout(this);
  auto* icon = new QLabel(this);
  icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
  layout->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->addWidget(new QLabel(QUORVIN_VERSION_TEXT, this));
  texts->addWidget(new QLabel("A viewer for folders of photos, text and media.", this));
  layout->addLayout(texts, 1);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("ok");
  ok->setDefault(true);
  layout->addWidget(ok, 0, Qt::AlignTop);
  connect(ok, &QPushButton::clicked, this, &CAboutBox::OnOK);
  setStyleSheet("CAboutBox { border: 1px solid palette(dark); }");
}

void CAboutBox::SetAlpha(int alpha) {
  // Where the window system cannot fade, the box simply stays opaque.
  setWindowOpacity(alpha / 255.0);
}

void CAboutBox::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (m_nTimer == 0) {
    m_nTimer = startTimer(80);
    m_nTick = 0;
    SetAlpha(0);
  }
}

void CAboutBox::timerEvent(QTimerEvent* e) {
  if (e->timerId() != m_nTimer) return;
  if (m_nTick >= 0) ++m_nTick;
  if (m_nTick > 1) {
    m_nTick = -1;
    for (int alpha = 20; alpha < 240; alpha += 5) {
      SetAlpha(alpha);
      QThread::msleep(10);
    }
  }
}

void CAboutBox::OnOK() {
  for (int alpha = 240; alpha > 20; alpha -= 5) {
    SetAlpha(alpha);
    QThread::msleep(10);
  }
  accept();
}

void CAboutBox::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    m_ptDrag = e->globalPosition().toPoint();
    m_bDragging = true;
    grabMouse();
  }
}

void CAboutBox::mouseMoveEvent(QMouseEvent* e) {
  if (m_bDragging && (e->buttons() & Qt::LeftButton)) {
    const QPoint now = e->globalPosition().toPoint();
    move(pos() + (now - m_ptDrag));
    m_ptDrag = now;
  }
}

void CAboutBox::mouseReleaseEvent(QMouseEvent* e) {
  if (m_bDragging) {
    m_bDragging = false;
    releaseMouse();
  }
}
