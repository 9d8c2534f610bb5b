#pragma once
// The control strip along the bottom of the media view: play/pause, stop, reverse, fast
// forward, the step arrows, the position slider, sound on/off and the volume slider. It
// drives the view's player and polls it twice a second.

#include <QTimer>
#include <QWidget>

#include "media/BitmapControls.h"

class CMediaView;

enum {
  IDC_MEDIA_POSITION = 1043,
  IDC_MEDIA_VOLUME = 1044,
  IDC_MEDIA_PLAY = 1048,
  IDC_MEDIA_STOP = 1050,
  IDC_MEDIA_FORWARD = 1051,
  IDC_MEDIA_REVERSE = 1052,
  IDC_MEDIA_STEP = 1053,
  IDC_MEDIA_MUTE = 1054,
};

inline constexpr int MEDIA_BAR_CY = 40;

// Where the bar's pieces go in a view of the given client size.
struct MediaBarPlacement {
  QRect bar, position, mute, volume;
};
MediaBarPlacement PlaceMediaBar(int W, int H, bool bShown, const QRect& position, const QRect& mute,
                                const QRect& volume);

class CMediaBar : public QWidget {
  Q_OBJECT
public:
  enum State { STOPPED = 0, PLAYING = 1, PAUSED = 2 };

  explicit CMediaBar(CMediaView* view);
  ~CMediaBar() override;

  void MediaOpened();
  void PlaceBar(bool bShown);

  void Play();
  void Pause();
  void StopPlayback();
  void FastForward();
  void ReversePlay();
  void Step(int delta);
  void SeekToSlider();
  void OnPositionMoving();
  void OnPositionReleased();
  void OnVolumeChange();
  void OnSoundToggle();
  void OnPlayClicked();
  void OnTimer();
  bool IsPointerNearBar();

  bool m_bDragging = false;
  CBitmapSlider m_sliderPos;
  CFlatButton m_btnPlay, m_btnStop, m_btnForward, m_btnReverse;
  CBitmapSpin m_spinStep;
  CFlatButton m_btnMute;
  CBitmapSlider m_sliderVolume;
  int m_nState = STOPPED;
  QTimer m_timer;
  int m_nLastPos = 0;
  int m_nHideCountdown = 4;
  bool m_bShown = true;
  bool m_bEnded = false;  // the last stop was the media's end

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  void SetButtonImage(CFlatButton& button, int index);
  void ShowSoundState();
  void OnInitDialog();
  CMediaView* m_pView;
};
