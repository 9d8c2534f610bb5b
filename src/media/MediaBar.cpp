#include "media/MediaBar.h"

#include <QCursor>
#include <QFontMetrics>
#include <QPainter>
#include <QPaintEvent>
#include <algorithm>
#include <cstdlib>

#include "app/QuorvinApp.h"
#include "resources/Strings.h"
#include "frame/FrameServices.h"
#include "media/MediaImages.h"
#include "media/MediaView.h"

namespace {

constexpr int BUTTON_IMAGE_W = 26;
constexpr int STEP_IMAGE_W = 22;
enum { IMG_PLAY = 0, IMG_STOP = 1, IMG_REVERSE = 2, IMG_FORWARD = 3, IMG_PAUSE = 4, IMG_SOUND_ON = 7, IMG_SOUND_OFF = 8 };

int& MediaVolume() {
  static int fallback = 50;
  CQuorvinApp* app = AfxGetQuorvinApp();
  return app ? app->m_nMediaVolume : fallback;
}

int Sign(int v) { return v >= 0 ? 1 : -1; }

constexpr int DEFAULT_MEDIA_VOLUME = 50;

}  // namespace

MediaBarPlacement PlaceMediaBar(int W, int H, bool bShown, const QRect& position, const QRect& mute,
                                const QRect& volume) {
  MediaBarPlacement m;
  const int top = bShown ? H - MEDIA_BAR_CY : H;
  m.bar = QRect(QPoint(0, top), QPoint(W - 1, H + 10 - 1));
  const int right = std::max(W - volume.width() - mute.width() - 26, position.left() + 100);
  m.position = QRect(position.left(), position.top(), right - position.left(), 20);
  m.mute = QRect(right + 20, mute.top(), mute.width(), mute.height());
  m.volume = QRect(m.mute.left() + m.mute.width() + 1, volume.top(), volume.width(), 20);
  return m;
}

CMediaBar::CMediaBar(CMediaView* view)
    : QWidget(view),
      m_sliderPos(IDC_MEDIA_POSITION, this),
      m_btnPlay(this),
      m_btnStop(this),
      m_btnForward(this),
      m_btnReverse(this),
      m_spinStep(this),
      m_btnMute(this),
      m_sliderVolume(IDC_MEDIA_VOLUME, this),
      m_pView(view) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  setPalette(pal);
  // The strip's layout in dialog units, converted by the font's average character size.
  const QFontMetrics fm(font());
  const int cx = std::max(1, fm.averageCharWidth()), cy = std::max(1, fm.height());
  auto du = [&](int x, int y, int w, int h) { return QRect(x * cx / 4, y * cy / 8, w * cx / 4, h * cy / 8); };
  resize(du(0, 0, 339, 34).size());
  m_btnPlay.setGeometry(du(5, 1, 19, 16));
  m_btnStop.setGeometry(du(24, 1, 19, 16));
  m_btnReverse.setGeometry(du(43, 1, 19, 16));
  m_btnForward.setGeometry(du(62, 1, 19, 16));
  m_spinStep.setGeometry(du(87, 3, 25, 12));
  m_sliderPos.setGeometry(du(114, 4, 146, 9));
  m_btnMute.setGeometry(du(269, 1, 19, 16));
  m_sliderVolume.setGeometry(du(289, 4, 46, 9));

  // Names for screen readers, in the language of the resources.
  const bool bJapanese = ResourceLanguageIsJapanese();
  const struct {
    QWidget* w;
    int name, description;
  } names[] = {
      {this, IDS_MEDIA_CONTROLS, IDS_MEDIA_CONTROLS_DESC},
      {&m_btnPlay, IDS_MEDIA_PLAY, IDS_MEDIA_PLAY_DESC},
      {&m_btnStop, IDS_MEDIA_STOP, IDS_MEDIA_STOP_DESC},
      {&m_btnReverse, IDS_MEDIA_REVERSE, IDS_MEDIA_REVERSE_DESC},
      {&m_btnForward, IDS_MEDIA_FORWARD, IDS_MEDIA_FORWARD_DESC},
      {&m_spinStep, IDS_MEDIA_STEP, IDS_MEDIA_STEP_DESC},
      {&m_sliderPos, IDS_MEDIA_POSITION, IDS_MEDIA_POSITION_DESC},
      {&m_btnMute, IDS_MEDIA_SOUND, IDS_MEDIA_SOUND_DESC},
      {&m_sliderVolume, IDS_MEDIA_VOLUME, IDS_MEDIA_VOLUME_DESC},
  };
  for (const auto& n : names) {
    n.w->setAccessibleName(LoadResQString(n.name, bJapanese));
    n.w->setAccessibleDescription(LoadResQString(n.description, bJapanese));
  }

  connect(&m_btnPlay, &QAbstractButton::clicked, this, &CMediaBar::OnPlayClicked);
  connect(&m_btnStop, &QAbstractButton::clicked, this, &CMediaBar::StopPlayback);
  connect(&m_btnForward, &QAbstractButton::clicked, this, &CMediaBar::FastForward);
  connect(&m_btnReverse, &QAbstractButton::clicked, this, &CMediaBar::ReversePlay);
  connect(&m_btnMute, &QAbstractButton::clicked, this, &CMediaBar::OnSoundToggle);
  connect(&m_spinStep, &CBitmapSpin::ChangeProposed, this, &CMediaBar::Step);
  // The sliders' notices arrive after their own handling is done, as posted messages do.
  connect(&m_sliderPos, &CBitmapSlider::Moving, this, &CMediaBar::OnPositionMoving, Qt::QueuedConnection);
  connect(&m_sliderPos, &CBitmapSlider::Released, this, &CMediaBar::OnPositionReleased, Qt::QueuedConnection);
  connect(&m_sliderVolume, &CBitmapSlider::Released, this, &CMediaBar::OnVolumeChange, Qt::QueuedConnection);
  connect(&m_timer, &QTimer::timeout, this, &CMediaBar::OnTimer);
  OnInitDialog();
}

CMediaBar::~CMediaBar() { m_timer.stop(); }

void CMediaBar::SetButtonImage(CFlatButton& button, int index) {
  const int scale = MediaImageScale();
  button.SetBitmaps(LoadStripImage(IDB_BUTTONS_IN, BUTTON_IMAGE_W, index, scale), MEDIA_TRANSPARENT,
                    LoadStripImage(IDB_BUTTONS_OUT, BUTTON_IMAGE_W, index, scale), MEDIA_TRANSPARENT);
}

void CMediaBar::OnInitDialog() {
  // Drawn for the screens' density, so the bar stays sharp at any scale.
  const int scale = MediaImageScale();
  SetButtonImage(m_btnPlay, IMG_PLAY);
  SetButtonImage(m_btnStop, IMG_STOP);
  SetButtonImage(m_btnReverse, IMG_REVERSE);
  SetButtonImage(m_btnForward, IMG_FORWARD);
  for (int half = 0; half < 2; ++half)
    m_spinStep.SetImages(half, LoadStripImage(IDB_STEP_PRESSED, STEP_IMAGE_W, 2 + half, scale), MEDIA_TRANSPARENT,
                         LoadStripImage(IDB_STEP_NORMAL, STEP_IMAGE_W, 2 + half, scale), MEDIA_TRANSPARENT);
  const QPoint at = m_sliderPos.pos();
  m_sliderPos.SetBitmapChannel(LoadMediaBitmap(IDB_POS_CHANNEL, scale), LoadMediaBitmap(IDB_POS_CHANNEL_ACTIVE, scale), false, 0);
  m_sliderPos.move(at);
  m_sliderPos.SetBitmapThumb(LoadMediaBitmap(IDB_POS_THUMB, scale), LoadMediaBitmap(IDB_POS_THUMB_ACTIVE, scale), true,
                             TRANSPARENT_FROM_PIXEL, 0, 0);
  m_sliderPos.SetSliderCursor(Qt::PointingHandCursor);
  m_sliderPos.DrawFocusRect(false);
  m_sliderPos.SetRange(0, 100);
  m_sliderPos.SetPos(0);
  m_sliderPos.SetMargin(2, 3, 2, 0);
  m_sliderPos.SetChannelStretch(true);

  m_timer.start(500);

  ShowSoundState();
  const QPoint vat = m_sliderVolume.pos();
  m_sliderVolume.SetBitmapChannel(LoadMediaBitmap(IDB_VOL_CHANNEL, scale), LoadMediaBitmap(IDB_VOL_CHANNEL_ACTIVE, scale), false,
                                  0);
  m_sliderVolume.move(vat);
  m_sliderVolume.SetBitmapThumb(LoadMediaBitmap(IDB_VOL_THUMB, scale), LoadMediaBitmap(IDB_VOL_THUMB_ACTIVE, scale), true,
                                TRANSPARENT_FROM_PIXEL, 0, 0);
  m_sliderVolume.DrawFocusRect(false);
  m_sliderVolume.SetChannelStretch(false);
  // 0 is a volume of its own: silence, shown as sound off.
  m_sliderVolume.SetRange(0, 100);
  m_sliderVolume.SetPos(std::clamp(std::abs(MediaVolume()), 0, 100));
  m_sliderVolume.SetMargin(0, 0, 0, 0);
}

void CMediaBar::MediaOpened() {
  m_bEnded = false;
  m_nLastPos = 0;
  m_nHideCountdown = 4;
  m_sliderPos.SetRange(1, m_pView->m_player.GetLength());
  m_sliderPos.SetPos(0);
  m_sliderPos.SetPageSize(10);
  m_nState = PLAYING;
  SetButtonImage(m_btnPlay, IMG_PAUSE);
  // Each file opens on a device of its own, which starts at full volume: give it the stored
  // volume first, so the volume the user chose (0 too) carries over from file to file.
  m_pView->m_player.SetVolume(std::clamp(std::abs(MediaVolume()), 0, 100));
  m_sliderVolume.SetPos(std::clamp(m_pView->m_player.GetVolume(), 0, 100));
  MediaVolume() = Sign(MediaVolume()) * m_sliderVolume.GetPos();
  ShowSoundState();
}

void CMediaBar::Play() {
  m_bEnded = false;
  CMciPlayer& player = m_pView->m_player;
  SetButtonImage(m_btnPlay, IMG_PAUSE);
  player.SetSpeed(player.m_nSpeed);
  if (m_nState == PAUSED) {
    player.PlayOn();
  } else {
    player.PlayFromStart();
  }
  m_nState = PLAYING;
}

void CMediaBar::Pause() {
  m_pView->m_player.TogglePause();
  SetButtonImage(m_btnPlay, IMG_PLAY);
  m_nState = PAUSED;
}

void CMediaBar::OnPlayClicked() {
  if (m_nState == PLAYING) {
    Pause();
  } else {
    Play();
  }
}

void CMediaBar::StopPlayback() {
  m_bEnded = false;
  m_pView->m_player.Stop();
  m_nLastPos = 0;
  m_sliderPos.SetPos(0);
  m_nState = STOPPED;
  SetButtonImage(m_btnPlay, IMG_PLAY);
}

void CMediaBar::FastForward() {
  m_bEnded = false;
  CMciPlayer& player = m_pView->m_player;
  SetButtonImage(m_btnPlay, IMG_PAUSE);
  player.SetSpeed(player.m_nSpeed * 4);
  player.PlayOn();
  m_nState = PLAYING;
}

void CMediaBar::ReversePlay() {
  m_bEnded = false;
  CMciPlayer& player = m_pView->m_player;
  SetButtonImage(m_btnPlay, IMG_PAUSE);
  player.SetSpeed(player.m_nSpeed);
  player.PlayReverse();
  m_nState = PLAYING;
}

void CMediaBar::SeekToSlider() {
  const int pos = m_sliderPos.GetPos();
  if (pos == m_nLastPos) return;
  m_nLastPos = pos;
  m_pView->m_player.Seek(pos);
}

void CMediaBar::Step(int delta) {
  m_sliderPos.SetPos(m_sliderPos.GetPos() - delta);
  SeekToSlider();
  if (m_nState == PLAYING) m_pView->m_player.PlayOn();
  m_bDragging = false;
}

void CMediaBar::OnPositionMoving() {
  m_bDragging = true;
  SeekToSlider();
}

void CMediaBar::OnPositionReleased() {
  m_bDragging = false;
  if (m_nState == PLAYING) m_pView->m_player.PlayOn();
}

void CMediaBar::OnVolumeChange() {
  const int before = MediaVolume();
  MediaVolume() = Sign(before) * m_sliderVolume.GetPos();
  m_pView->m_player.SetVolume(MediaVolume());
  // Up from 0 the sound comes back on; the file may have opened muted at 0.
  if (before == 0 && MediaVolume() > 0) m_pView->m_player.SetAudio(true);
  ShowSoundState();
}

void CMediaBar::OnSoundToggle() {
  if (MediaVolume() == 0) {
    // Sound on at no volume would still be silent: come back at the usual level.
    MediaVolume() = DEFAULT_MEDIA_VOLUME;
    m_sliderVolume.SetPos(MediaVolume());
    m_pView->m_player.SetVolume(MediaVolume());
  } else {
    MediaVolume() = -MediaVolume();
  }
  ShowSoundState();
  m_pView->m_player.SetAudio(MediaVolume() > 0);
}

void CMediaBar::ShowSoundState() { SetButtonImage(m_btnMute, MediaVolume() <= 0 ? IMG_SOUND_OFF : IMG_SOUND_ON); }

bool CMediaBar::IsPointerNearBar() {
  static QPoint remembered(0, 0);
  if (!m_pView->m_bFullScreenLayout) return true;
  const QPoint pt = QCursor::pos();
  const QRect window(m_pView->mapToGlobal(QPoint(0, 0)), m_pView->size());
  if (!window.contains(pt)) {
    remembered = pt;
    return false;
  }
  if (pt != remembered) {
    remembered = pt;
    return true;
  }
  return pt.y() >= window.top() + window.height() - MEDIA_BAR_CY;
}

void CMediaBar::OnTimer() {
  if (IsPointerNearBar()) {
    if (!m_bShown) {
      m_bShown = true;
      PlaceBar(true);
    }
    m_nHideCountdown = 4;
  } else if (--m_nHideCountdown < 0) {
    m_nHideCountdown = 4;
    if (m_bShown) {
      m_bShown = false;
      PlaceBar(false);
    }
  }
  if (m_bDragging || m_nState != PLAYING) return;
  CMciPlayer& player = m_pView->m_player;
  m_nLastPos = player.GetPosition();
  m_sliderPos.SetPos(m_nLastPos);
  m_sliderPos.repaint();
  // The end is what the device says, or a position at the length; a position of 0 is no
  // end, as a device that has just been told to play from the start may still answer it.
  if (player.HasDeviceStopped() || m_nLastPos >= m_sliderPos.GetRangeMax()) {
    StopPlayback();
    m_bEnded = true;
  }
  const std::string time = FormatPlayTime(player.GetPositionSeconds()) + "/" + FormatPlayTime(player.GetLengthSeconds());
  if (CFrameServices* frame = AfxGetFrameServices()) frame->SetInfoPanes(player.m_strDeviceType, time);
}

void CMediaBar::PlaceBar(bool bShown) {
  const MediaBarPlacement m = PlaceMediaBar(m_pView->width(), m_pView->height(), bShown, m_sliderPos.geometry(),
                                            m_btnMute.geometry(), m_sliderVolume.geometry());
  setGeometry(m.bar);
  m_sliderPos.setGeometry(m.position);
  m_btnMute.setGeometry(m.mute);
  m_sliderVolume.setGeometry(m.volume);
  show();
  raise();  // above the video's display window
}

void CMediaBar::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  const QRect r = e->rect();
  p.fillRect(r, palette().color(QPalette::Button));
  if (r.top() <= 0) p.fillRect(QRect(r.left(), 0, r.width(), 1), palette().color(QPalette::Button));
  if (r.top() <= 1) p.fillRect(QRect(r.left(), 1, r.width(), 1), palette().color(QPalette::Light));
}
