#include "platform/mci/Mci.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QInputEvent>
#include <QUrl>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>
#include <clocale>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fileio/AtomicFile.h"
#include "platform/fileio/RegularFile.h"
#include "platform/mci/MciText.h"
#include "platform/mci/MidiRender.h"
#include "platform/mixer/Mixer.h"

namespace {

using mci::LowerAscii;
using mci::ParseInteger;

// Empty: the desktop's sound server or ALSA, or silence when the machine has no card.
std::string g_strAudioOutput;

// A text set with MciSetAudioOutput wins. Otherwise the card test runs once per process, so a card
// added later is not noticed. mpv tries the listed outputs in order, and the closing null keeps a
// device usable when none of the others starts.
std::string AudioOutput() {
  if (!g_strAudioOutput.empty()) return g_strAudioOutput;
  static const bool hasCard = SystemHasSoundCard();
  return hasCard ? "pipewire,pulse,alsa,null" : "null";
}

// ---------------------------------------------------------------- windows by number

std::map<unsigned, QPointer<QWidget>>& Windows() {
  // A QPointer turns null when its widget is destroyed, so the number of a dead window finds
  // nothing instead of a dangling pointer.
  static std::map<unsigned, QPointer<QWidget>> windows;
  return windows;
}

// ---------------------------------------------------------------- the display window

// The device's own window: shows the last rendered frame at its size. Mouse input goes
// through to the window below, which owns the pointer actions.
class CMciDisplay : public QWidget {
public:
  explicit CMciDisplay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  QImage m_frame;
  std::function<void(QSize)> m_onResize;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (m_frame.isNull()) {
      p.fillRect(rect(), Qt::black);
      return;
    }
    // Frames are rendered at the window's size; a frame of the size before a resize is
    // stretched until the next one comes.
    if (m_frame.size() != size()) p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), m_frame);
  }
  void resizeEvent(QResizeEvent*) override {
    if (m_onResize) m_onResize(size());
  }
};

// ---------------------------------------------------------------- waiting without freezing

// While a device gets ready the window keeps painting and its timers run. A click, a
// wheel turn, a key or the window's close button cancels the wait; the input itself is held
// back and delivered once the wait is over, so nothing the user does runs in the middle of
// an open.
class CInputHold : public QObject {
public:
  explicit CInputHold(std::atomic<bool>& cancel) : m_cancel(cancel) {
    if (qApp) qApp->installEventFilter(this);
  }
  ~CInputHold() override {
    if (qApp) qApp->removeEventFilter(this);
    for (auto& [receiver, event] : m_held)
      if (receiver) QCoreApplication::postEvent(receiver, event.release());
  }

  bool eventFilter(QObject* receiver, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Close:
        // The window's close button: the window closes once the open is given up.
        if (!receiver->isWindowType()) return false;
        m_cancel = true;
        e->ignore();
        m_held.emplace_back(receiver, std::make_unique<QCloseEvent>());
        return true;
      case QEvent::ShortcutOverride:
        // Taken as the widget's own key, so that no menu command runs now; the key press
        // that follows is held.
        e->accept();
        return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::Wheel:
        m_cancel = true;
        [[fallthrough]];
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove:
      case QEvent::KeyRelease:
        if (auto* input = dynamic_cast<QInputEvent*>(e)) {
          m_held.emplace_back(receiver, std::unique_ptr<QEvent>(input->clone()));
          return true;
        }
        return false;
      default: return false;
    }
  }

private:
  std::atomic<bool>& m_cancel;
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_held;
};

// Opens under way, by alias: a close of the alias, or another open under it, cancels one.
std::map<std::string, std::atomic<bool>*>& PendingOpens() {
  static std::map<std::string, std::atomic<bool>*> pending;
  return pending;
}

// How long an open may take before it gives up.
double g_dOpenSeconds = 10.0;

// A playlist entry is opened only when it is a regular local file or a web address; a
// pipe, a device or another kind of address fails like a damaged file.
bool EntryMayBeOpened(const std::string& target) {
  static const char* const kRemote[] = {"http://", "https://"};
  for (const char* scheme : kRemote)
    if (target.rfind(scheme, 0) == 0) return true;
  std::string path = target;
  if (path.rfind("file://", 0) == 0) {
    path = QUrl(QString::fromStdString(path)).toLocalFile().toStdString();
  } else if (path.find("://") != std::string::npos) {
    return false;
  }
  const int fd = OpenRegularFile(path);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// ---------------------------------------------------------------- one open device

enum class Mode { Stopped, Playing, Paused };

class MciDevice : public QObject {
public:
  ~MciDevice() override {
    StopRenderThread();
    if (m_render) {
      mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
      mpv_render_context_free(m_render);
    }
    if (m_mpv) {
      if (m_bReady) {
        mpv_terminate_destroy(m_mpv);
      } else {
        // An open that never finished may have mpv stuck on a source that does not
        // answer: let it go on a thread of its own instead of waiting for it here.
        std::thread([h = m_mpv] { mpv_terminate_destroy(h); }).detach();
      }
    }
    delete m_display.data();
    if (!m_strTempFile.empty()) ::unlink(m_strTempFile.c_str());
  }

  mpv_handle* m_mpv = nullptr;
  mpv_render_context* m_render = nullptr;
  QPointer<CMciDisplay> m_display;
  std::string m_strType;
  std::string m_strTempFile;  // a file this device made (the sound of a MIDI file)
  bool m_bReady = false;      // the file was loaded
  bool m_bFrames = false;
  double m_fps = 0;
  Mode m_mode = Mode::Stopped;
  bool m_bReverse = false;
  bool m_bSeekPending = false;
  // Set by a seek while not playing: the device stands exactly at the target, whatever the
  // decoder reports about its buffers, until it plays again.
  bool m_bStandsAtTarget = false;
  double m_dSeekTarget = 0;
  std::chrono::steady_clock::time_point m_seekStart;

  // --- the render thread: frames are drawn off the user-interface thread.
  std::thread m_renderThread;
  std::mutex m_renderLock;
  std::condition_variable m_renderWake;
  bool m_bRenderUpdate = false;
  bool m_bRenderStop = false;
  QSize m_renderSize;  // the display window's size, guarded by m_renderLock
  QSize m_naturalSize;
  QImage m_rendered;   // the newest frame, handed over under m_renderLock
  std::atomic<bool> m_bFramePosted{false};

  void StartRenderThread() {
    m_renderThread = std::thread([this] { RenderLoop(); });
  }
  void StopRenderThread() {
    if (!m_renderThread.joinable()) return;
    {
      std::lock_guard<std::mutex> l(m_renderLock);
      m_bRenderStop = true;
    }
    m_renderWake.notify_all();
    m_renderThread.join();
  }
  void WakeRenderer() {
    {
      std::lock_guard<std::mutex> l(m_renderLock);
      m_bRenderUpdate = true;
    }
    m_renderWake.notify_all();
  }
  void SetRenderSize(QSize size) {
    {
      std::lock_guard<std::mutex> l(m_renderLock);
      m_renderSize = size;
    }
    WakeRenderer();
  }
  // Runs on the render thread: only mpv_render_* calls here, never the core's API.
  void RenderLoop() {
    QSize lastSize;
    for (;;) {
      QSize size, natural;
      {
        std::unique_lock<std::mutex> l(m_renderLock);
        m_renderWake.wait(l, [this] { return m_bRenderUpdate || m_bRenderStop; });
        if (m_bRenderStop) return;
        m_bRenderUpdate = false;
        size = m_renderSize;
        natural = m_naturalSize;
      }
      const bool newFrame = (mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME) != 0;
      const QSize requested = size;
      if (!newFrame && requested == lastSize) continue;
      // A window far larger than the picture (a high zoom) gets the picture's own size,
      // stretched when painted.
      if (size.width() * static_cast<long long>(size.height()) > 3840LL * 2160 && natural.isValid()) size = natural;
      if (size.width() <= 0 || size.height() <= 0 || size.width() > 16384 || size.height() > 16384) continue;
      QImage frame(size, QImage::Format_RGBX8888);
      if (frame.isNull()) continue;
      int dims[2] = {size.width(), size.height()};
      size_t stride = static_cast<size_t>(frame.bytesPerLine());
      char format[] = "rgb0";
      mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, dims},
                                   {MPV_RENDER_PARAM_SW_FORMAT, format},
                                   {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                   {MPV_RENDER_PARAM_SW_POINTER, frame.bits()},
                                   {MPV_RENDER_PARAM_INVALID, nullptr}};
      if (mpv_render_context_render(m_render, params) < 0) continue;
      lastSize = requested;
      {
        std::lock_guard<std::mutex> l(m_renderLock);
        m_rendered = std::move(frame);
      }
      // One hand-over at a time: the user-interface thread takes the newest frame.
      if (!m_bFramePosted.exchange(true))
        QMetaObject::invokeMethod(this, [this] { ShowRenderedFrame(); }, Qt::QueuedConnection);
    }
  }
  void ShowRenderedFrame() {
    m_bFramePosted = false;
    QImage frame;
    {
      std::lock_guard<std::mutex> l(m_renderLock);
      frame = std::move(m_rendered);
    }
    if (frame.isNull() || !m_display) return;
    m_display->m_frame = std::move(frame);
    m_display->update();
  }

  // A property that cannot be read gives 0. Pass ok where a real 0 must be told from a missing
  // value.
  double GetDouble(const char* name, bool* ok = nullptr) const {
    double v = 0;
    const int rc = mpv_get_property(m_mpv, name, MPV_FORMAT_DOUBLE, &v);
    if (ok) *ok = rc >= 0;
    return rc >= 0 ? v : 0;
  }
  long long GetInt(const char* name) const {
    int64_t v = 0;
    return mpv_get_property(m_mpv, name, MPV_FORMAT_INT64, &v) >= 0 ? v : 0;
  }
  bool GetFlag(const char* name) const {
    int v = 0;
    return mpv_get_property(m_mpv, name, MPV_FORMAT_FLAG, &v) >= 0 && v;
  }
  void SetFlag(const char* name, bool on) {
    int v = on ? 1 : 0;
    mpv_set_property(m_mpv, name, MPV_FORMAT_FLAG, &v);
  }
  bool HasVideo() const { return m_display && GetInt("dwidth") > 0; }

  // Answers mpv's question before it opens a source (the file itself, or each entry of a
  // playlist).
  void OnHook(mpv_event* e) {
    auto* hook = static_cast<mpv_event_hook*>(e->data);
    if (std::strcmp(hook->name, "on_load") == 0) {
      char* target = mpv_get_property_string(m_mpv, "stream-open-filename");
      if (target && !EntryMayBeOpened(target)) mpv_set_property_string(m_mpv, "stream-open-filename", "");
      mpv_free(target);
    }
    mpv_hook_continue(m_mpv, hook->id);
  }
  // Handles one event; true when it is the end of a seek.
  bool Handle(mpv_event* e) {
    if (e->event_id == MPV_EVENT_HOOK) OnHook(e);
    if (e->event_id == MPV_EVENT_PLAYBACK_RESTART) {
      m_bSeekPending = false;
      return true;
    }
    return false;
  }
  // Events are only collected; the mode is kept by the commands themselves.
  void Drain() {
    for (mpv_event* e; (e = mpv_wait_event(m_mpv, 0))->event_id != MPV_EVENT_NONE;) Handle(e);
  }
  // Waits for one event (or the file's end with an error), at most the given seconds, while
  // the window goes on painting. MPV_EVENT_NONE when the time ran out or the wait was
  // cancelled (then `cancelled` is set).
  mpv_event_id WaitFor(mpv_event_id wanted, double seconds, std::atomic<bool>* cancel, int* endError = nullptr) {
    std::atomic<bool> unused{false};
    std::atomic<bool>& flag = cancel ? *cancel : unused;
    CInputHold hold(flag);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    bool started = false;
    while (!flag && std::chrono::steady_clock::now() < deadline) {
      mpv_event* e = mpv_wait_event(m_mpv, 0.01);
      if (e->event_id == MPV_EVENT_NONE) {
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        continue;
      }
      const mpv_event_id id = e->event_id;
      Handle(e);
      if (id == wanted) return wanted;
      if (id == MPV_EVENT_START_FILE) started = true;
      // Idle again after a start: a playlist without a playable entry.
      if (id == MPV_EVENT_IDLE && started) return MPV_EVENT_END_FILE;
      if (id == MPV_EVENT_END_FILE) {
        auto* end = static_cast<mpv_event_end_file*>(e->data);
        // A playlist ends by handing over to its first entry.
        if (end->reason == MPV_END_FILE_REASON_REDIRECT) continue;
        if (endError) *endError = end->reason == MPV_END_FILE_REASON_ERROR ? end->error : -1;
        return MPV_EVENT_END_FILE;
      }
      if (id == MPV_EVENT_SHUTDOWN) return MPV_EVENT_SHUTDOWN;
    }
    return MPV_EVENT_NONE;
  }

  double LengthSeconds() const { return GetDouble("duration"); }
  bool SeekFresh() const {
    // A seek that never reports its end is not waited on for ever.
    return m_bSeekPending && std::chrono::steady_clock::now() - m_seekStart < std::chrono::seconds(2);
  }
  // Played to its end (or, backwards, to its start): never while a seek or start is under way.
  bool Ended() const { return m_mode == Mode::Playing && !SeekFresh() && GetFlag("eof-reached"); }
  double PositionSeconds() const {
    if (SeekFresh() || (m_bStandsAtTarget && m_mode != Mode::Playing)) return m_dSeekTarget;
    if (Ended()) return m_bReverse ? 0.0 : LengthSeconds();
    const double length = LengthSeconds(), at = std::max(0.0, GetDouble("time-pos"));
    return length > 0 ? std::min(at, length) : at;
  }

  // Until the seek is done the device stands at its target.
  void SeekSeconds(double seconds) {
    Drain();
    m_dSeekTarget = std::max(0.0, seconds);
    const std::string target = std::to_string(m_dSeekTarget);
    const char* args[] = {"seek", target.c_str(), "absolute+exact", nullptr};
    if (mpv_command(m_mpv, args) < 0) return;
    m_bSeekPending = true;
    m_bStandsAtTarget = m_mode != Mode::Playing;
    m_seekStart = std::chrono::steady_clock::now();
  }

  void SetDirection(bool reverse) {
    if (reverse == m_bReverse) return;
    // Turning round starts from exactly where the device stands, not from wherever the
    // decoder had read ahead to.
    const double here = PositionSeconds();
    m_bReverse = reverse;
    mpv_set_property_string(m_mpv, "play-dir", reverse ? "backward" : "forward");
    SeekSeconds(here);
  }

  void Play() {
    const bool atEnd = GetFlag("eof-reached") && !SeekFresh();
    if (atEnd && !m_bReverse) SeekSeconds(0);
    if (atEnd && m_bReverse) SeekSeconds(LengthSeconds());
    SetFlag("pause", false);
    m_mode = Mode::Playing;
    m_bStandsAtTarget = false;
  }
};

// Owns the devices by lower-cased alias; erasing an entry shuts its player down. Moving the
// pointer into the map leaves the device at its address, which mpv holds as callback data.
std::map<std::string, std::unique_ptr<MciDevice>>& Devices() {
  static std::map<std::string, std::unique_ptr<MciDevice>> devices;
  return devices;
}

void OnRenderUpdate(void* data) {
  // Called on one of mpv's threads: only wakes the render thread.
  static_cast<MciDevice*>(data)->WakeRenderer();
}

// ---------------------------------------------------------------- command handlers

using Words = std::vector<std::string>;

// Stays empty for commands without an answer. MciSendString ignores it when the handler fails.
struct Reply {
  std::string text;
};

// The device types this interpreter plays, and the type each reports.
const char* ReportedType(const std::string& type) {
  // Also serves as the list of accepted types: DoOpen refuses a type without an entry. An avivideo
  // device, for example, reports digitalvideo.
  static const std::pair<const char*, const char*> kTypes[] = {
      {"waveaudio", "waveaudio"},      {"sequencer", "sequencer"},   {"mpegvideo", "digitalvideo"},
      {"mpegvideo2", "digitalvideo"}, {"video", "digitalvideo"},    {"digitalvideo", "digitalvideo"},
      {"avivideo", "digitalvideo"}};
  for (const auto& [name, reported] : kTypes)
    if (type == name) return reported;
  return nullptr;
}

uint32_t CheckReadableFile(const std::string& path) {
  const int fd = OpenRegularFile(path);
  if (fd >= 0) {
    ::close(fd);
    return 0;
  }
  if (errno == ENOENT || errno == ENOTDIR) return MCIERR_FILE_NOT_FOUND;
  return errno == EACCES || errno == EISDIR ? uint32_t(MCIERR_INVALID_FILE) : uint32_t(MCIERR_FILE_READ);
}

// Reads a MIDI file, refusing anything but a regular file of a sane size.
uint32_t ReadMidiFile(const std::string& path, std::string& bytes) {
  if (ReadRegularFile(path, bytes, 64LL << 20)) return 0;
  return errno == EACCES || errno == EISDIR || errno == EFBIG ? uint32_t(MCIERR_INVALID_FILE) : uint32_t(MCIERR_FILE_READ);
}

// Renders a MIDI file into a WAV file of the device's own, on a worker, while the window
// goes on painting.
uint32_t RenderMidi(const std::string& path, MciDevice& dev, std::atomic<bool>& cancel) {
  std::string bytes;
  if (const uint32_t rc = ReadMidiFile(path, bytes)) return rc;
  if (MidiSoundFontPath().empty()) return MCIERR_SEQ_NO_SOUNDFONT;
  // A hidden file of the temporary folder, named as every temporary file of ours is, so that
  // one a killed run left behind goes with the next render.
  const int fd = OpenTempBeside(QFile::encodeName(QDir::tempPath()).toStdString() + "/sound.wav", dev.m_strTempFile);
  if (fd < 0) return MCIERR_FILE_WRITE;
  ::close(fd);
  std::atomic<bool> stop{false};
  auto job = std::async(std::launch::async, [&] { return RenderMidiToWav(bytes, dev.m_strTempFile, stop); });
  {
    CInputHold hold(cancel);
    while (job.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
      if (cancel) stop = true;
      if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
  }
  switch (job.get()) {
    case MidiResult::Ok: return 0;
    case MidiResult::NoSoundFont: return MCIERR_SEQ_NO_SOUNDFONT;
    case MidiResult::Cancelled: return MCIERR_OPEN_CANCELLED;
    case MidiResult::WriteFailed: return MCIERR_FILE_WRITE;
    case MidiResult::BadFile: break;
  }
  return MCIERR_INVALID_FILE;
}

uint32_t OpenDevice(const std::string& path, const std::string& type, QWidget* parentWindow, MciDevice& dev,
                    std::atomic<bool>& cancel) {
  dev.m_strType = type;
  std::string source = path;
  if (type == "sequencer") {
    if (const uint32_t rc = RenderMidi(path, dev, cancel)) return rc;
    source = dev.m_strTempFile;
  }
  // mpv reads numbers in the C locale only.
  std::setlocale(LC_NUMERIC, "C");
  dev.m_mpv = mpv_create();
  if (!dev.m_mpv) return MCIERR_CANNOT_LOAD_DRIVER;
  const std::pair<const char*, std::string> options[] = {
      {"config", "no"},          {"terminal", "no"},          {"input-default-bindings", "no"},
      {"input-vo-keyboard", "no"}, {"osc", "no"},             {"ytdl", "no"},
      {"load-scripts", "no"},    {"audio-display", "no"},     {"network-timeout", "5"},
      {"idle", "yes"},           {"pause", "yes"},            {"keep-open", "yes"},
      {"hr-seek", "yes"},        {"ao", AudioOutput()},    {"vo", parentWindow ? "libmpv" : "null"},
      {"vid", parentWindow ? "auto" : "no"}};
  for (const auto& [name, value] : options) mpv_set_option_string(dev.m_mpv, name, value.c_str());
  if (mpv_initialize(dev.m_mpv) < 0) return MCIERR_CANNOT_LOAD_DRIVER;
  mpv_hook_add(dev.m_mpv, 0, "on_load", 0);
  if (parentWindow) {
    char api[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, api}, {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_create(&dev.m_render, dev.m_mpv, params) < 0) return MCIERR_CANNOT_LOAD_DRIVER;
    dev.m_display = new CMciDisplay(parentWindow);
    // Beneath every other child of the parent: the controls stay on top of the picture.
    dev.m_display->lower();
    dev.m_display->m_onResize = [d = &dev](QSize size) { d->SetRenderSize(size); };
    dev.StartRenderThread();
    mpv_render_context_set_update_callback(dev.m_render, OnRenderUpdate, &dev);
  }
  // The path is one argument of its own: nothing in it is read as a command or an option.
  const std::string target = source.empty() || source[0] == '/' ? source : "./" + source;
  const char* args[] = {"loadfile", target.c_str(), nullptr};
  if (mpv_command(dev.m_mpv, args) < 0) return MCIERR_INVALID_FILE;
  int endError = 0;
  const mpv_event_id got = dev.WaitFor(MPV_EVENT_FILE_LOADED, g_dOpenSeconds, &cancel, &endError);
  if (cancel) return MCIERR_OPEN_CANCELLED;
  if (got == MPV_EVENT_NONE) return MCIERR_DEVICE_NOT_READY;
  if (got != MPV_EVENT_FILE_LOADED) return MCIERR_INVALID_FILE;
  dev.m_bReady = true;
  auto selected = [&](const char* name) {
    char* id = mpv_get_property_string(dev.m_mpv, name);
    const bool on = id && std::strcmp(id, "no") != 0;
    mpv_free(id);
    return on;
  };
  const bool hasAudio = selected("aid");
  const bool hasVideo = selected("vid");
  if (!hasVideo && (!hasAudio || dev.GetDouble("duration") <= 0)) {
    // Neither sound nor pictures: the file holds nothing this device plays.
    return MCIERR_INVALID_FILE;
  }
  dev.m_fps = dev.GetDouble("container-fps");
  if (hasVideo && dev.m_display) {
    // The container's picture size, widened by its pixel aspect; else the decoder's.
    int w = static_cast<int>(dev.GetInt("current-tracks/video/demux-w"));
    int h = static_cast<int>(dev.GetInt("current-tracks/video/demux-h"));
    bool hasPar = false;
    const double par = dev.GetDouble("current-tracks/video/demux-par", &hasPar);
    if (hasPar && par > 0 && std::isfinite(par)) w = static_cast<int>(std::lround(w * par));
    for (int i = 0; (w <= 0 || h <= 0) && i < 50 && !cancel; ++i) {
      dev.WaitFor(MPV_EVENT_VIDEO_RECONFIG, 0.1, &cancel);
      w = static_cast<int>(dev.GetInt("dwidth"));
      h = static_cast<int>(dev.GetInt("dheight"));
    }
    if (cancel) return MCIERR_OPEN_CANCELLED;
    {
      std::lock_guard<std::mutex> l(dev.m_renderLock);
      dev.m_naturalSize = QSize(std::max(w, 1), std::max(h, 1));
    }
    dev.m_display->setGeometry(0, 0, std::max(w, 1), std::max(h, 1));
    dev.m_display->show();
  } else if (dev.m_display) {
    // Sound only: the window exists, empty and out of sight.
    dev.m_display->setGeometry(0, 0, 0, 0);
    dev.m_display->hide();
  }
  return 0;
}

uint32_t DoOpen(const Words& w, Reply&) {
  if (w.size() < 2) return MCIERR_MISSING_PARAMETER;
  std::string path = w[1], type, alias;
  long long parent = -1;
  for (size_t i = 2; i < w.size(); ++i) {
    const std::string k = LowerAscii(w[i]);
    const bool hasArg = i + 1 < w.size();
    if (k == "type" && hasArg) {
      type = LowerAscii(w[++i]);
    } else if (k == "alias" && hasArg) {
      alias = LowerAscii(w[++i]);
    } else if (k == "parent" && hasArg) {
      if (!ParseInteger(w[++i], parent)) return MCIERR_BAD_INTEGER;
    } else if (k == "style" && hasArg) {
      long long style = 0;
      if (!ParseInteger(w[++i], style)) return MCIERR_BAD_INTEGER;
    } else if (k == "shareable" || k == "wait") {
    } else {
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
  }
  if (type.empty()) return MCIERR_DEVICE_TYPE_REQUIRED;
  if (!ReportedType(type)) return MCIERR_INVALID_DEVICE_NAME;
  if (alias.empty()) alias = LowerAscii(path);
  // A second open under an alias that is still opening takes its place.
  if (auto it = PendingOpens().find(alias); it != PendingOpens().end()) *it->second = true;
  if (Devices().count(alias)) return MCIERR_DUPLICATE_ALIAS;
  QWidget* parentWindow = nullptr;
  if (parent >= 0) {
    parentWindow = MciWindowFromHandle(static_cast<unsigned>(parent));
    if (!parentWindow) return MCIERR_NO_WINDOW;
  }
  if (const uint32_t rc = CheckReadableFile(path)) return rc;

  std::atomic<bool> cancel{false};
  std::atomic<bool>* outer = nullptr;
  if (auto it = PendingOpens().find(alias); it != PendingOpens().end()) outer = it->second;
  PendingOpens()[alias] = &cancel;
  auto dev = std::make_unique<MciDevice>();
  const uint32_t rc = OpenDevice(path, type, parentWindow, *dev, cancel);
  if (outer) {
    PendingOpens()[alias] = outer;
  } else {
    PendingOpens().erase(alias);
  }
  if (rc != 0) return rc;
  if (cancel) return MCIERR_OPEN_CANCELLED;
  if (Devices().count(alias)) return MCIERR_DUPLICATE_ALIAS;
  Devices()[alias] = std::move(dev);
  return 0;
}

// The pointer is borrowed from the map and ends with the device's close.
MciDevice* Find(const std::string& alias) {
  auto it = Devices().find(LowerAscii(alias));
  return it == Devices().end() ? nullptr : it->second.get();
}

uint32_t DoClose(const Words& w, Reply&) {
  const std::string alias = LowerAscii(w[1]);
  for (auto& [name, cancel] : PendingOpens())
    if (alias == "all" || name == alias) *cancel = true;
  if (alias == "all") {
    Devices().clear();
    return 0;
  }
  auto it = Devices().find(alias);
  if (it == Devices().end()) return PendingOpens().count(alias) ? 0u : uint32_t(MCIERR_INVALID_DEVICE_NAME);
  Devices().erase(it);
  return 0;
}

// All words are read before the device is touched, so a faulty command changes nothing. Without
// the word reverse the direction returns to forward.
uint32_t DoPlay(MciDevice& d, const Words& w, Reply&) {
  bool reverse = false;
  // Stays at -1 when no start is given; playback then goes on from the current place.
  long long from = -1;
  for (size_t i = 2; i < w.size(); ++i) {
    const std::string k = LowerAscii(w[i]);
    if (k == "reverse") {
      reverse = true;
    } else if (k == "from" && i + 1 < w.size()) {
      if (!ParseInteger(w[++i], from) || from < 0) return MCIERR_BAD_INTEGER;
    } else if (k != "wait") {
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
  }
  d.SetDirection(reverse);
  // In the device's own time format: at 25 frames per second, from 50 means 2.0 seconds.
  if (from >= 0) d.SeekSeconds(mci::SecondsFromUnits(from, d.m_bFrames, d.m_fps));
  d.Play();
  return 0;
}

uint32_t DoSeek(MciDevice& d, const Words& w, Reply&) {
  if (w.size() < 4 || LowerAscii(w[2]) != "to") return MCIERR_MISSING_PARAMETER;
  const std::string where = LowerAscii(w[3]);
  double seconds = 0;
  if (where == "start") {
    seconds = 0;
  } else if (where == "end") {
    seconds = d.LengthSeconds();
  } else {
    long long n = 0;
    if (!ParseInteger(where, n)) return MCIERR_BAD_INTEGER;
    seconds = mci::SecondsFromUnits(n, d.m_bFrames, d.m_fps);
    // The extra millisecond admits a rounded length. A file of 1.2347 seconds reports 1235, and
    // seeking to 1235 asks for 1.235 seconds, slightly past the end.
    if (n < 0 || seconds > d.LengthSeconds() + 0.001) return MCIERR_OUTOFRANGE;
  }
  // A seek leaves the device stopped where it lands.
  d.SetFlag("pause", true);
  d.m_mode = Mode::Stopped;
  // Set before the seek, so that it runs forward even after a reverse play.
  d.SetDirection(false);
  d.SeekSeconds(seconds);
  return 0;
}

uint32_t DoSet(MciDevice& d, const Words& w, Reply&) {
  if (w.size() < 3) return MCIERR_MISSING_PARAMETER;
  const std::string k = LowerAscii(w[2]);
  if (k == "time" && w.size() >= 5 && LowerAscii(w[3]) == "format") {
    const std::string f = LowerAscii(w[4]);
    if (f == "frames") {
      // Frame units need a known rate; at rate 0 each time would convert to 0.
      if (d.m_fps <= 0 || !d.m_display) return MCIERR_BAD_TIME_FORMAT;
      d.m_bFrames = true;
    } else if (f == "milliseconds" || f == "ms") {
      d.m_bFrames = false;
    } else {
      return MCIERR_BAD_TIME_FORMAT;
    }
    return 0;
  }
  if (k == "speed" && w.size() >= 4) {
    long long n = 0;
    if (!ParseInteger(w[3], n)) return MCIERR_BAD_INTEGER;
    // Thousandths of normal speed: 1000 is normal, and the limits stand for 0.01 and 100, the
    // range mpv accepts.
    if (n < 10 || n > 100000) return MCIERR_OUTOFRANGE;
    double speed = static_cast<double>(n) / 1000.0;
    return mpv_set_property(d.m_mpv, "speed", MPV_FORMAT_DOUBLE, &speed) < 0 ? uint32_t(MCIERR_HARDWARE) : 0u;
  }
  if (k == "audio" && w.size() >= 5 && LowerAscii(w[3]) == "all") {
    const std::string s = LowerAscii(w[4]);
    if (s != "on" && s != "off") return MCIERR_UNRECOGNIZED_KEYWORD;
    d.SetFlag("mute", s == "off");
    return 0;
  }
  return MCIERR_UNRECOGNIZED_KEYWORD;
}

uint32_t DoSetAudio(MciDevice& d, const Words& w, Reply&) {
  if (w.size() >= 5 && LowerAscii(w[2]) == "volume" && LowerAscii(w[3]) == "to") {
    long long n = 0;
    if (!ParseInteger(w[4], n)) return MCIERR_BAD_INTEGER;
    if (n < 0 || n > 1000) return MCIERR_OUTOFRANGE;
    // Volume runs from 0 to 1000 here and to 100 in mpv, so 500 becomes 50.
    double volume = static_cast<double>(n) / 10.0;
    return mpv_set_property(d.m_mpv, "volume", MPV_FORMAT_DOUBLE, &volume) < 0 ? uint32_t(MCIERR_HARDWARE) : 0u;
  }
  if (w.size() == 3 && (LowerAscii(w[2]) == "on" || LowerAscii(w[2]) == "off")) {
    d.SetFlag("mute", LowerAscii(w[2]) == "off");
    return 0;
  }
  return MCIERR_UNRECOGNIZED_KEYWORD;
}

// Puts the remaining words together in lower case with single spaces, so that Frame   Rate matches
// the item frame rate.
std::string Join(const Words& w, size_t from) {
  std::string s;
  for (size_t i = from; i < w.size(); ++i) s += (s.empty() ? "" : " ") + LowerAscii(w[i]);
  return s;
}

uint32_t DoStatus(MciDevice& d, const Words& w, Reply& r) {
  const std::string item = Join(w, 2);
  auto units = [&](double seconds) { return std::to_string(mci::UnitsFromSeconds(seconds, d.m_bFrames, d.m_fps)); };
  if (item == "length") {
    r.text = units(d.LengthSeconds());
  } else if (item == "position") {
    r.text = units(d.PositionSeconds());
  } else if (item == "mode") {
    const bool ended = d.Ended();
    r.text = d.m_mode == Mode::Paused ? "paused" : d.m_mode == Mode::Playing && !ended ? "playing" : "stopped";
  } else if (item == "frame rate") {
    if (!d.m_display || d.m_fps <= 0) return MCIERR_UNSUPPORTED_FUNCTION;
    r.text = std::to_string(std::llround(d.m_fps * 1000.0));
  } else if (item == "speed") {
    r.text = std::to_string(std::llround(d.GetDouble("speed") * 1000.0));
  } else if (item == "time format") {
    r.text = d.m_bFrames ? "frames" : "milliseconds";
  } else if (item == "volume") {
    r.text = std::to_string(std::llround(d.GetDouble("volume") * 10.0));
  } else if (item == "window handle") {
    if (!d.m_display) return MCIERR_NO_WINDOW;
    r.text = std::to_string(MciWindowHandle(d.m_display));
  } else if (item == "ready") {
    r.text = "true";
  } else {
    return MCIERR_UNRECOGNIZED_KEYWORD;
  }
  return 0;
}

uint32_t DoCapability(MciDevice& d, const Words& w, Reply& r) {
  const std::string item = Join(w, 2);
  if (item == "device type") {
    // Not null here, since DoOpen stored only a type found in the table.
    r.text = ReportedType(d.m_strType);
  } else if (item == "has video") {
    r.text = d.HasVideo() ? "true" : "false";
  } else if (item == "has audio" || item == "can play") {
    r.text = "true";
  } else {
    return MCIERR_UNRECOGNIZED_KEYWORD;
  }
  return 0;
}

uint32_t DoPut(MciDevice& d, const Words& w, Reply&) {
  // Needs all eight words, as in put x window at 10 20 320 240. Window and destination have the
  // same effect.
  if (w.size() < 8 || (LowerAscii(w[2]) != "window" && LowerAscii(w[2]) != "destination") ||
      LowerAscii(w[3]) != "at")
    return MCIERR_MISSING_PARAMETER;
  long long v[4];
  for (int i = 0; i < 4; ++i)
    if (!ParseInteger(w[4 + i], v[i]) || std::llabs(v[i]) > 1000000) return MCIERR_BAD_INTEGER;
  if (!d.m_display) return MCIERR_NO_WINDOW;
  // The bound checked above makes the values fit an int. A negative width or height becomes 0.
  d.m_display->setGeometry(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(std::max(0LL, v[2])),
                           static_cast<int>(std::max(0LL, v[3])));
  return 0;
}

uint32_t DoWhere(MciDevice& d, const Words& w, Reply& r) {
  if (!d.m_display) return MCIERR_NO_WINDOW;
  const QRect g = d.m_display->geometry();
  // Left, top, width and height, in the order DoPut takes them.
  r.text = std::to_string(g.x()) + " " + std::to_string(g.y()) + " " + std::to_string(g.width()) + " " +
           std::to_string(g.height());
  return 0;
}

// The video frame on show at the picture's own size, or a null image.
QImage CurrentVideoFrame(MciDevice& d) {
  const char* args[] = {"screenshot-raw", "video", nullptr};
  mpv_node result{};
  if (mpv_command_ret(d.m_mpv, args, &result) < 0) return {};
  QImage frame;
  if (result.format == MPV_FORMAT_NODE_MAP) {
    long long w = 0, h = 0, stride = 0;
    std::string format;
    const mpv_byte_array* data = nullptr;
    for (int i = 0; i < result.u.list->num; ++i) {
      const char* key = result.u.list->keys[i];
      const mpv_node& v = result.u.list->values[i];
      if (v.format == MPV_FORMAT_INT64 && !std::strcmp(key, "w")) w = v.u.int64;
      if (v.format == MPV_FORMAT_INT64 && !std::strcmp(key, "h")) h = v.u.int64;
      if (v.format == MPV_FORMAT_INT64 && !std::strcmp(key, "stride")) stride = v.u.int64;
      if (v.format == MPV_FORMAT_STRING && !std::strcmp(key, "format")) format = v.u.string;
      if (v.format == MPV_FORMAT_BYTE_ARRAY && !std::strcmp(key, "data")) data = v.u.ba;
    }
    // "bgr0" is the byte order of a 32-bit RGB image on this machine.
    if (format == "bgr0" && data && w > 0 && h > 0 && w <= 16384 && h <= 16384 && stride >= w * 4 &&
        static_cast<long long>(data->size) >= stride * h)
      frame = QImage(static_cast<const uchar*>(data->data), static_cast<int>(w), static_cast<int>(h),
                     static_cast<qsizetype>(stride), QImage::Format_RGB32)
                  .copy();
  }
  mpv_free_node_contents(&result);
  return frame;
}

uint32_t DoCopy(MciDevice& d, const Words&, Reply&) {
  if (!d.m_display || d.m_display->m_frame.isNull()) return MCIERR_UNSUPPORTED_FUNCTION;
  QImage frame = CurrentVideoFrame(d);
  if (frame.isNull()) {
    // The decoder has no frame to give yet: the one on show, at the picture's own size.
    QSize natural;
    {
      std::lock_guard<std::mutex> l(d.m_renderLock);
      natural = d.m_naturalSize;
    }
    frame = d.m_display->m_frame.convertToFormat(QImage::Format_RGB32);
    if (natural.isValid() && frame.size() != natural)
      frame = frame.scaled(natural, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  QGuiApplication::clipboard()->setImage(frame);
  return 0;
}

using DeviceHandler = std::function<uint32_t(MciDevice&, const Words&, Reply&)>;

// Handlers may count on an open device, at least two words and events already collected. Open and
// close are absent because they change the device map itself.
const std::map<std::string, DeviceHandler>& DeviceVerbs() {
  static const std::map<std::string, DeviceHandler> verbs = {
      {"play", DoPlay},
      {"pause",
       [](MciDevice& d, const Words&, Reply&) {
         d.SetFlag("pause", true);
         // Pausing a stopped device leaves it stopped, so a later resume does not start it.
         if (d.m_mode == Mode::Playing) d.m_mode = Mode::Paused;
         return 0u;
       }},
      {"resume",
       [](MciDevice& d, const Words&, Reply&) {
         if (d.m_mode != Mode::Paused) return 0u;
         d.Play();
         return 0u;
       }},
      {"stop",
       [](MciDevice& d, const Words&, Reply&) {
         // The file stays loaded at its place, so a later play without a start goes on from there.
         d.SetFlag("pause", true);
         d.m_mode = Mode::Stopped;
         return 0u;
       }},
      {"seek", DoSeek},
      {"set", DoSet},
      {"setaudio", DoSetAudio},
      {"status", DoStatus},
      {"capability", DoCapability},
      {"put", DoPut},
      {"where", DoWhere},
      {"copy", DoCopy},
  };
  return verbs;
}

void CopyReply(const std::string& text, char* reply, unsigned length) {
  if (!reply || length == 0) return;
  // Leaves room for the zero: the text stopped in a buffer of 5 becomes stop.
  const size_t n = std::min<size_t>(text.size(), length - 1);
  std::memcpy(reply, text.data(), n);
  reply[n] = '\0';
}

}  // namespace

uint32_t MciSendString(const std::string& command, char* reply, unsigned length) {
  // Empties the buffer first, so that a failing command leaves no old answer in it.
  CopyReply("", reply, length);
  Words w;
  if (!mci::SplitCommand(command, w)) return MCIERR_NO_CLOSING_QUOTE;
  if (w.empty()) return MCIERR_MISSING_COMMAND_STRING;
  // Comes before the verb is looked at, so an unknown word standing alone is also reported as a
  // missing parameter.
  if (w.size() < 2) return MCIERR_MISSING_PARAMETER;
  const std::string verb = LowerAscii(w[0]);
  Reply r;
  uint32_t rc = 0;
  if (verb == "open") {
    rc = DoOpen(w, r);
  } else if (verb == "close") {
    rc = DoClose(w, r);
  } else {
    auto it = DeviceVerbs().find(verb);
    if (it == DeviceVerbs().end()) return MCIERR_UNRECOGNIZED_COMMAND;
    MciDevice* d = Find(w[1]);
    if (!d) return MCIERR_INVALID_DEVICE_NAME;
    // Lets a video's finished seek clear its pending mark before the handler asks for the
    // position.
    d->Drain();
    rc = it->second(*d, w, r);
  }
  if (rc == 0) CopyReply(r.text, reply, length);
  return rc;
}

bool MciGetErrorString(uint32_t error, char* text, unsigned length) {
  static const std::map<uint32_t, const char*> kTexts = {
      {0, "The command was carried out."},
      {MCIERR_INVALID_DEVICE_ID, "The device number is not valid."},
      {MCIERR_UNRECOGNIZED_KEYWORD, "The command holds a word the device does not understand."},
      {MCIERR_UNRECOGNIZED_COMMAND, "The command is not known."},
      {MCIERR_HARDWARE, "The media device reported a fault."},
      {MCIERR_INVALID_DEVICE_NAME, "The device is not open or its name is not known."},
      {MCIERR_OUT_OF_MEMORY, "There is not enough memory for this command."},
      {MCIERR_CANNOT_LOAD_DRIVER, "The media player could not be started."},
      {MCIERR_MISSING_COMMAND_STRING, "The command is empty."},
      {MCIERR_BAD_INTEGER, "A number in the command is not valid."},
      {MCIERR_MISSING_PARAMETER, "The command lacks a value it needs."},
      {MCIERR_UNSUPPORTED_FUNCTION, "The device cannot do this."},
      {MCIERR_FILE_NOT_FOUND, "The file was not found."},
      {MCIERR_DEVICE_NOT_READY, "The device did not become ready in time."},
      {MCIERR_OUTOFRANGE, "A value in the command is out of range."},
      {MCIERR_DEVICE_TYPE_REQUIRED, "The command needs a device type."},
      {MCIERR_DUPLICATE_ALIAS, "The alias is already in use."},
      {MCIERR_BAD_TIME_FORMAT, "The device cannot use this time format."},
      {MCIERR_NO_CLOSING_QUOTE, "A quotation mark is not closed."},
      {MCIERR_INVALID_FILE, "The file cannot be played: it is damaged or of an unknown format."},
      {MCIERR_NO_WINDOW, "There is no display window."},
      {MCIERR_FILE_READ, "The file cannot be read."},
      {MCIERR_FILE_WRITE, "A file the device needs cannot be written (is the disk full?)."},
      {MCIERR_SEQ_NO_SOUNDFONT,
       "MIDI files need a General MIDI sound font: install fluid-soundfont-gm."},
      {MCIERR_OPEN_CANCELLED, "The open was cancelled."},
  };
  auto it = kTexts.find(error);
  CopyReply(it == kTexts.end() ? "Unknown error." : it->second, text, length);
  return it != kTexts.end();
}

std::string MciQuote(const std::string& argument) {
  std::string q = "\"";
  for (char c : argument) {
    // SplitCommand undoes exactly these two escapes, so the argument comes back unchanged as one
    // word, even when empty or full of spaces.
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

unsigned MciWindowHandle(QWidget* window) {
  if (!window) return 0;
  auto& windows = Windows();
  // The search also drops entries whose widget is gone, up to the point where it finds the window.
  for (auto it = windows.begin(); it != windows.end();) {
    if (!it->second) {
      it = windows.erase(it);
    } else if (it->second == window) {
      return it->first;
    } else {
      ++it;
    }
  }
  static unsigned next = 0;
  // Numbers start at 1, as 0 stands for no window. They only count up, so a destroyed window's
  // number does not pass to the next one.
  windows[++next] = window;
  return next;
}

QWidget* MciWindowFromHandle(unsigned handle) {
  auto it = Windows().find(handle);
  // Null both for an unknown number and for a window that no longer exists.
  return it == Windows().end() ? nullptr : it->second.data();
}

// Read when a device is opened; devices already open keep their output.
void MciSetAudioOutput(const std::string& output) { g_strAudioOutput = output; }

void MciSetOpenTimeout(double seconds) { g_dOpenSeconds = seconds > 0 ? seconds : 10.0; }
