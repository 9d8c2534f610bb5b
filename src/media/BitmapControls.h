#pragma once
// The media bar's bitmap-drawn controls: a slider, a two-arrow step control and a flat
// image button. Each paints itself from images and keeps the usual mouse and key handling.

#include <QAbstractButton>
#include <QCursor>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <optional>

// Slider geometry along its length: channel length W, thumb length t, margins L and R.
int SliderPosToPixel(int pos, int min, int max, int W, int L, int R, int t);
int SliderPixelToPos(int x, int min, int max, int W, int L, int R, int t);

class CBitmapSlider : public QWidget {
  Q_OBJECT
public:
  explicit CBitmapSlider(int nId, QWidget* parent = nullptr);

  // Loads the channel images and resizes the control to the channel's size.
  void SetBitmapChannel(const QImage& channel, const QImage& active, bool bTransparent, QRgb transparent,
                        int x = 0, int y = 0);
  void SetBitmapThumb(const QImage& thumb, const QImage& active, bool bTransparent, QRgb transparent, int x = 0,
                      int y = 0);
  void SetRange(int min, int max);
  void SetRangeMin(int min) { SetRange(min, m_nMax); }
  void SetRangeMax(int max) { SetRange(m_nMin, max); }
  void SetPos(int pos);
  void SetPageSize(int page) { m_nPage = page; }
  void SetMargin(int left, int top, int right, int bottom);
  void SetSliderCursor(const QCursor& cursor) { setCursor(cursor); }
  void DrawFocusRect(bool on) { m_bDrawFocusRect = on; }
  void SetChannelStretch(bool on) { m_bChannelStretch = on; }
  void Enable(bool on);

  int GetPos() const { return m_nPos; }
  int GetRangeMin() const { return m_nMin; }
  int GetRangeMax() const { return m_nMax; }
  int GetPageSize() const { return m_nPage; }
  int ChannelWidth() const { return m_nWidth; }
  bool IsDragging() const { return m_bDragging; }
  // The thumb centre's pixel for the current position.
  int ThumbCentre() const;

  const int m_nId;

Q_SIGNALS:
  // The thumb was dragged to a new position.
  void Moving(int nId, int pos);
  // The mouse button was released, or a key moved the thumb.
  void Released(int nId, int pos);

protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

private:
  void RebuildChannel();
  void MoveTo(int pointer);
  int Limit(int pos) const;

  int m_nMin = 0, m_nMax = 100, m_nPos = 0, m_nPage = 20;
  int m_nWidth = 0, m_nHeight = 0, m_nThumbWidth = 0, m_nThumbHeight = 0;
  int m_nMarginLeft = 0, m_nMarginTop = 0, m_nMarginRight = 0, m_nMarginBottom = 0;
  QImage m_srcChannel, m_srcChannelActive;  // as loaded, for stretching
  QImage m_imgChannel, m_imgChannelActive, m_imgThumb, m_imgThumbActive;
  bool m_bTransparentChannel = false;
  QRgb m_crChannelKey = 0;
  QPoint m_ptChannelKey;
  bool m_bDragging = false;
  int m_nGrabOffset = 0;
  bool m_bEnabled = true;
  bool m_bDrawFocusRect = true;
  bool m_bChannelStretch = true;
};

class CBitmapSpin : public QWidget {
  Q_OBJECT
public:
  explicit CBitmapSpin(QWidget* parent = nullptr);
  // half 0 is the left one, 1 the right one.
  void SetImages(int half, const QImage& pressed, QRgb pressedKey, const QImage& normal, QRgb normalKey);
  bool IsPressed() const { return m_bPressed; }

Q_SIGNALS:
  // The proposed change: +1 from the left arrow, −1 from the right one.
  void ChangeProposed(int delta);

protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void Propose(int half);
  struct Images {
    QImage pressed, normal;
  } m_images[2];
  bool m_bPressed = false;
  QPoint m_ptLast;
  int m_nHeldHalf = -1;
  QTimer m_repeat;
};

class CFlatButton : public QAbstractButton {
  Q_OBJECT
public:
  explicit CFlatButton(QWidget* parent = nullptr);
  void SetBitmaps(const QImage& in, QRgb inKey, const QImage& out, QRgb outKey);
  bool IsPointerOver() const { return m_bMouseOnButton; }

  bool m_bIsFlat = true;
  bool m_bDrawBorder = true;

protected:
  void paintEvent(QPaintEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void changeEvent(QEvent* e) override;

private:
  void SetPointerOver(bool over);
  bool m_bMouseOnButton = false;
  QImage m_imgIn, m_imgOut;
};
