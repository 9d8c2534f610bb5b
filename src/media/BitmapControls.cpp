#include "media/BitmapControls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "media/MediaImages.h"

// ---------------------------------------------------------------- slider geometry

int SliderPosToPixel(int pos, int min, int max, int W, int L, int R, int t) {
  if (max == min) return L + t / 2;
  return L + static_cast<int>(static_cast<double>(W - R - t - L) * (pos - min) / (max - min)) + t / 2;
}

int SliderPixelToPos(int x, int min, int max, int W, int L, int R, int t) {
  const int span = W - R - L - t;
  if (span <= 0) return min;
  return min + static_cast<int>(static_cast<double>(x - t / 2 - L) / span * (max - min));
}

// ---------------------------------------------------------------- CBitmapSlider

CBitmapSlider::CBitmapSlider(int nId, QWidget* parent) : QWidget(parent), m_nId(nId) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void CBitmapSlider::SetBitmapChannel(const QImage& channel, const QImage& active, bool bTransparent,
                                     QRgb transparent, int x, int y) {
  m_srcChannel = channel;
  m_srcChannelActive = active;
  m_bTransparentChannel = bTransparent;
  m_crChannelKey = transparent;
  m_ptChannelKey = QPoint(x, y);
  // Sizes are in logical pixels; an image drawn for a denser screen has more.
  m_nWidth = qRound(channel.deviceIndependentSize().width());
  m_nHeight = qRound(channel.deviceIndependentSize().height());
  RebuildChannel();
  resize(m_nWidth, m_nHeight);
}

void CBitmapSlider::RebuildChannel() {
  auto fit = [&](const QImage& src) {
    if (src.isNull()) return src;
    const qreal dpr = src.devicePixelRatio();
    QImage img = src.width() == qRound(m_nWidth * dpr) ? src : src.scaled(qRound(m_nWidth * dpr), src.height());
    img.setDevicePixelRatio(dpr);
    return m_bTransparentChannel ? MaskImage(img, m_crChannelKey, m_ptChannelKey.x(), m_ptChannelKey.y()) : img;
  };
  m_imgChannel = fit(m_srcChannel);
  m_imgChannelActive = fit(m_srcChannelActive);
}

void CBitmapSlider::SetBitmapThumb(const QImage& thumb, const QImage& active, bool bTransparent, QRgb transparent,
                                   int x, int y) {
  m_imgThumb = bTransparent ? MaskImage(thumb, transparent, x, y) : thumb;
  m_imgThumbActive = bTransparent ? MaskImage(active, transparent, x, y) : active;
  m_nThumbWidth = qRound(thumb.deviceIndependentSize().width());
  m_nThumbHeight = qRound(thumb.deviceIndependentSize().height());
  update();
}

void CBitmapSlider::SetRange(int min, int max) {
  m_nMin = min;
  m_nMax = max;
  m_nPos = Limit(m_nPos);
  update();
}

void CBitmapSlider::SetPos(int pos) {
  m_nPos = Limit(pos);
  update();
}

void CBitmapSlider::SetMargin(int left, int top, int right, int bottom) {
  m_nMarginLeft = left;
  m_nMarginTop = top;
  m_nMarginRight = right;
  m_nMarginBottom = bottom;
  update();
}

void CBitmapSlider::Enable(bool on) {
  m_bEnabled = on;
  update();
}

int CBitmapSlider::Limit(int pos) const { return std::clamp(pos, std::min(m_nMin, m_nMax), std::max(m_nMin, m_nMax)); }

int CBitmapSlider::ThumbCentre() const {
  return SliderPosToPixel(m_nPos, m_nMin, m_nMax, m_nWidth, m_nMarginLeft, m_nMarginRight, m_nThumbWidth);
}

void CBitmapSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const int centre = ThumbCentre();
  // A part of a channel image, given in logical pixels, at the same place in the control.
  auto drawPart = [&p](const QImage& img, QRect part) {
    const qreal d = img.devicePixelRatio();
    p.drawImage(QRectF(part), img, QRectF(part.x() * d, part.y() * d, part.width() * d, part.height() * d));
  };
  if (!m_imgChannel.isNull()) {
    if (!m_imgChannelActive.isNull()) {
      drawPart(m_imgChannelActive, QRect(0, 0, centre, m_nHeight));
      drawPart(m_imgChannel, QRect(centre, 0, m_nWidth - centre, m_nHeight));
    } else {
      p.drawImage(QPoint(0, 0), m_imgChannel);
    }
  }
  const QImage& thumb = m_bDragging && !m_imgThumbActive.isNull() ? m_imgThumbActive : m_imgThumb;
  if (!thumb.isNull()) p.drawImage(QPoint(centre - m_nThumbWidth / 2, m_nMarginTop), thumb);
  if (hasFocus() && m_bEnabled && m_bDrawFocusRect) {
    QPen pen(palette().color(QPalette::WindowText), 1, Qt::DotLine);
    p.setPen(pen);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void CBitmapSlider::mousePressEvent(QMouseEvent* e) {
  if (!m_bEnabled || e->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  m_bDragging = true;
  const int x = e->position().toPoint().x();
  const int centre = ThumbCentre();
  // Far from the thumb it jumps under the pointer; on it, it keeps its grip.
  m_nGrabOffset = std::abs(x - centre) > m_nThumbWidth / 2 ? 0 : x - centre;
  MoveTo(x);
  update();
}

void CBitmapSlider::mouseMoveEvent(QMouseEvent* e) {
  if (m_bDragging && m_bEnabled) MoveTo(e->position().toPoint().x());
}

void CBitmapSlider::MoveTo(int pointer) {
  const int lo = m_nMarginLeft + m_nThumbWidth / 2;
  const int hi = m_nWidth - m_nMarginRight - m_nThumbWidth / 2;
  const int x = std::clamp(pointer - m_nGrabOffset, lo, std::max(lo, hi));
  if (x == ThumbCentre()) return;
  m_nPos =
      Limit(SliderPixelToPos(x, m_nMin, m_nMax, m_nWidth, m_nMarginLeft, m_nMarginRight, m_nThumbWidth));
  update();
  Q_EMIT Moving(m_nId, m_nPos);
}

void CBitmapSlider::mouseReleaseEvent(QMouseEvent* e) {
  if (!m_bEnabled || e->button() != Qt::LeftButton) return;
  m_bDragging = false;
  update();
  Q_EMIT Released(m_nId, m_nPos);
}

void CBitmapSlider::keyPressEvent(QKeyEvent* e) {
  if (!m_bEnabled) return QWidget::keyPressEvent(e);
  int pos = m_nPos;
  switch (e->key()) {
    case Qt::Key_PageUp: pos -= m_nPage; break;
    case Qt::Key_PageDown: pos += m_nPage; break;
    case Qt::Key_End: pos = m_nMax; break;
    case Qt::Key_Home: pos = m_nMin; break;
    case Qt::Key_Right:
    case Qt::Key_Down: pos += 1; break;
    case Qt::Key_Left:
    case Qt::Key_Up: pos -= 1; break;
    default: return QWidget::keyPressEvent(e);
  }
  m_nPos = Limit(pos);
  update();
  Q_EMIT Released(m_nId, m_nPos);
}

void CBitmapSlider::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (m_bChannelStretch && width() != m_nWidth && !m_srcChannel.isNull()) {
    m_nWidth = width();
    RebuildChannel();
  }
}

void CBitmapSlider::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  update();
}

void CBitmapSlider::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  update();
}

// ---------------------------------------------------------------- CBitmapSpin

CBitmapSpin::CBitmapSpin(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::TabFocus);
  // Held down, an arrow repeats like any step control: after 400 ms, then every 80 ms.
  connect(&m_repeat, &QTimer::timeout, this, [this] {
    m_repeat.setInterval(80);
    if (m_nHeldHalf >= 0) Propose(m_nHeldHalf);
  });
}

void CBitmapSpin::SetImages(int half, const QImage& pressed, QRgb pressedKey, const QImage& normal, QRgb normalKey) {
  if (half < 0 || half > 1) return;
  m_images[half].pressed = MaskImage(pressed, pressedKey);
  m_images[half].normal = MaskImage(normal, normalKey);
  update();
}

void CBitmapSpin::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const int halfWidth = width() / 2;
  const int pressedHalf = m_bPressed ? (m_ptLast.x() < halfWidth ? 0 : 1) : -1;
  for (int half = 0; half < 2; ++half) {
    const Images& im = m_images[half];
    const QImage& img = half == pressedHalf || im.normal.isNull() ? im.pressed : im.normal;
    if (!img.isNull()) p.drawImage(QPoint(half * halfWidth, 0), img);
  }
}

void CBitmapSpin::Propose(int half) {
  m_bPressed = true;
  Q_EMIT ChangeProposed(half == 0 ? 1 : -1);
}

void CBitmapSpin::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  m_ptLast = e->position().toPoint();
  m_bPressed = true;
  m_nHeldHalf = m_ptLast.x() < width() / 2 ? 0 : 1;
  repaint();
  Propose(m_nHeldHalf);
  m_repeat.start(400);
}

void CBitmapSpin::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  m_repeat.stop();
  m_nHeldHalf = -1;
  m_bPressed = false;
  repaint();
}

void CBitmapSpin::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Left) {
    Propose(0);
  } else if (e->key() == Qt::Key_Right) {
    Propose(1);
  } else {
    return QWidget::keyPressEvent(e);
  }
  m_bPressed = false;
}

// ---------------------------------------------------------------- CFlatButton

CFlatButton::CFlatButton(QWidget* parent) : QAbstractButton(parent) {
  setMouseTracking(true);
  setFocusPolicy(Qt::TabFocus);
}

void CFlatButton::SetBitmaps(const QImage& in, QRgb inKey, const QImage& out, QRgb outKey) {
  m_imgIn = MaskImage(in, inKey);
  m_imgOut = MaskImage(out, outKey);
  update();
}

void CFlatButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  const QRect r = rect();
  p.fillRect(r, pal.color(QPalette::Button));
  const bool pressed = isDown();
  if (m_bDrawBorder && (pressed || m_bMouseOnButton)) {
    const QColor shadow = pal.color(QPalette::Dark), light = pal.color(QPalette::Light);
    const QColor topLeft = pressed ? shadow : light, bottomRight = pressed ? light : shadow;
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  }
  const QImage& img = m_bMouseOnButton || pressed ? m_imgIn : m_imgOut;
  if (!img.isNull()) {
    const QSize size = img.deviceIndependentSize().toSize();
    QPoint at((r.width() - size.width()) / 2, (r.height() - size.height()) / 2);
    if (pressed) at += QPoint(1, 1);
    if (!isEnabled()) p.setOpacity(0.4);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(at, isEnabled() ? img : img.convertToFormat(QImage::Format_Grayscale8).convertToFormat(
                                                               QImage::Format_ARGB32)
                                              .copy());
    p.setOpacity(1);
  }
  if (!m_bIsFlat && hasFocus()) {
    p.setPen(QPen(pal.color(QPalette::WindowText), 1, Qt::DotLine));
    p.drawRect(r.adjusted(3, 3, -4, -4));
  }
}

void CFlatButton::SetPointerOver(bool over) {
  if (over == m_bMouseOnButton) return;
  m_bMouseOnButton = over;
  update();
}

void CFlatButton::enterEvent(QEnterEvent* e) {
  QAbstractButton::enterEvent(e);
  SetPointerOver(true);
}

void CFlatButton::mouseMoveEvent(QMouseEvent* e) {
  QAbstractButton::mouseMoveEvent(e);
  SetPointerOver(rect().contains(e->position().toPoint()));
}

void CFlatButton::leaveEvent(QEvent* e) {
  QAbstractButton::leaveEvent(e);
  SetPointerOver(false);
}

void CFlatButton::focusOutEvent(QFocusEvent* e) {
  QAbstractButton::focusOutEvent(e);
  SetPointerOver(false);
}

void CFlatButton::changeEvent(QEvent* e) {
  QAbstractButton::changeEvent(e);
  if ((e->type() == QEvent::EnabledChange && !isEnabled()) || e->type() == QEvent::ActivationChange)
    SetPointerOver(false);
}
