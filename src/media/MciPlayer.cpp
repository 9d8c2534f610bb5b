#include "media/MciPlayer.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/FileTypes.h"
#include "media/MasterVolume.h"
#include "platform/codepage/CodePage.h"
#include "platform/mci/Mci.h"

MciBackend MciBackend::System() {
  MciBackend b;
  b.send = MciSendString;
  b.errorText = MciGetErrorString;
  b.getMasterPercent = [] { return GetMasterPercent(); };
  b.setMasterPercent = [](int p) { SetMasterPercent(p); };
  b.setMasterSound = [](bool on) { SetMasterSound(on); };
  return b;
}

bool ExtensionInList(const std::string& ext, const std::string& list) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    size_t a = start, b = end;
    while (a < b && std::isspace(static_cast<unsigned char>(list[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(list[b - 1]))) --b;
    if (b > a && list.compare(a, b - a, ext) == 0) return true;
    start = end + 1;
  }
  return false;
}

std::string MciDeviceTypeForExtension(const std::string& ext) {
  static const std::pair<const char*, const char*> kLists[] = {
      {"wav, wave", "waveaudio"},
      {"cda", "cdaaudio"},
      {"mid, midi", "sequencer"},
      {"avi, dat, asf,asx, ivf, m3u, mp2v, mp3, mpv2, wax, wm, wma, wmv, wvx, wpl,mpg", "mpegvideo"},
      {"wmp, wmx", "mpegvideo2"},
      // Extensions are cut to three characters: webm is "web", opus "opu", flac "fla".
      {"mp4, m4v, mkv, web, mov, ogv", "mpegvideo"},
      {"ogg, oga, opu, fla, m4a, aac", "waveaudio"},
  };
  for (const auto& [list, type] : kLists)
    if (ExtensionInList(ext, list)) return type;
  return "video";
}

std::string MciExtensionOfPath(const std::string& path) {
  using namespace CodePage;
  const int cp = SystemCodePage();
  const size_t dot = FindLastChar(path, '.', cp);
  size_t pos = dot == std::string::npos ? 0 : dot + 1;
  const size_t start = pos;
  for (int i = 0; i < 3 && pos < path.size(); ++i) pos += std::max<size_t>(1, CharLength(path, pos, cp));
  return ToLowerMB(path.substr(start, std::min(pos, path.size()) - start), cp);
}

std::string FormatPlayTime(int s) {
  char text[48];
  if (s / 3600 != 0) {
    std::snprintf(text, sizeof text, "%d:%d:%d", s / 3600, (s % 3600) / 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%d:%d", (s % 3600) / 60, s % 60);
  }
  return text;
}

int StrToInt(const char* text) {
  const char* p = text;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  long long v = 0;
  while (*p >= '0' && *p <= '9' && v < 0x80000000LL) v = v * 10 + (*p++ - '0');
  return static_cast<int>(negative ? -v : v);
}

CMciPlayer::CMciPlayer(MciBackend backend) : m_backend(std::move(backend)) {}
CMciPlayer::~CMciPlayer() = default;

bool CMciPlayer::Command(const char* verb, const std::string& tail) {
  m_strCommand = std::string(verb) + " " + MCI_ALIAS + tail;
  m_nError = m_backend.send(m_strCommand, nullptr, 0);
  return m_nError == 0;
}

bool CMciPlayer::Query(const char* verb, const std::string& tail) {
  m_strCommand = std::string(verb) + " " + MCI_ALIAS + tail;
  std::memset(m_szReply, 0, sizeof m_szReply);
  m_nError = m_backend.send(m_strCommand, m_szReply, sizeof m_szReply);
  if (m_nError != 0) m_szReply[0] = '\0';
  return m_nError == 0;
}

void CMciPlayer::Open(QWidget* parent, const std::string& path, std::string& result) {
  m_nFrameRate = 0;
  m_nLength = 0;
  m_bMciAudio = true;
  m_strPath = path;
  m_strExt = MciExtensionOfPath(path);
  m_strType = MciDeviceTypeForExtension(m_strExt);
  // The path is quoted with its quotes and backslashes escaped, so no file name can
  // change what the command says.
  m_strCommand = "open " + MciQuote(path) + " type " + m_strType + " alias " + MCI_ALIAS;
  m_bVideo = GetFileKind(path) == FT_MOVIE;
  if (m_bVideo)
    m_strCommand += " shareable parent " + std::to_string(MciWindowHandle(parent)) + " Style 1073741824";
  m_nError = m_backend.send(m_strCommand, nullptr, 0);
  if (m_nError != 0) {
    char text[100] = {};
    m_backend.errorText(m_nError, text, sizeof text);
    result = std::string(text) + "\n" + m_strCommand;
    return;
  }
  result = "OK";
  m_nSpeed = QuerySpeed();
  m_strDeviceType = QueryDeviceType();
  if (m_bVideo) m_nFrameRate = GetFrameRate();
  m_strTimeFormat = ApplyTimeFormat();
  m_nLength = GetLength();
}

void CMciPlayer::Close() { Command("close"); }

void CMciPlayer::PlayFromStart() {
  m_bPaused = false;
  Command("play", " from 0");
}

void CMciPlayer::PlayOn() {
  m_bPaused = false;
  Command("play");
}

void CMciPlayer::PlayReverse() {
  m_bPaused = false;
  Command("play", " reverse");
}

void CMciPlayer::SetSpeed(int speed) { Command("set", " speed " + std::to_string(speed)); }

void CMciPlayer::Seek(int position) { Command("seek", " to " + std::to_string(position)); }

void CMciPlayer::Stop() {
  Command("stop");
  Command("seek", " to start");
}

void CMciPlayer::TogglePause() {
  Command(m_bPaused ? "resume" : "pause");
  m_bPaused = !m_bPaused;
}

void CMciPlayer::PutWindow(int left, int top, int width, int height) {
  Command("put", " window at " + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(width) +
                     " " + std::to_string(height));
}

void CMciPlayer::CopyFrame() { Command("copy"); }

void CMciPlayer::SetAudio(bool on) {
  if (m_bMciAudio) {
    if (Command("set", on ? " audio all on" : " audio all off")) return;
    m_bMciAudio = false;
  }
  m_backend.setMasterSound(on);
}

void CMciPlayer::SetVolume(int volume) {
  if (m_bMciAudio) {
    if (Command("setaudio", " volume to " + std::to_string(std::abs(volume) * 10))) return;
    m_bMciAudio = false;
  }
  m_backend.setMasterPercent(volume);
}

int CMciPlayer::GetVolume() {
  if (m_bMciAudio) {
    if (Query("status", " volume")) return StrToInt(m_szReply) / 10;
    m_bMciAudio = false;
  }
  return m_backend.getMasterPercent();
}

int CMciPlayer::QuerySpeed() { return Query("status", " speed") ? StrToInt(m_szReply) : 0; }

std::string CMciPlayer::QueryDeviceType() { return Query("capability", " device type") ? m_szReply : ""; }

std::string CMciPlayer::ApplyTimeFormat() {
  Command("set", m_bVideo ? " time format frames" : " time format milliseconds");
  return Query("status", " time format") ? m_szReply : "";
}

int CMciPlayer::GetFrameRate() { return Query("status", " frame rate") ? StrToInt(m_szReply) / 1000 : 0; }

int CMciPlayer::GetLength() { return Query("status", " length") ? StrToInt(m_szReply) : 0; }

int CMciPlayer::GetPosition() { return Query("status", " position") ? StrToInt(m_szReply) : 0; }

bool CMciPlayer::HasDeviceStopped() { return !Query("status", " mode") || std::strcmp(m_szReply, "stopped") == 0; }

QWidget* CMciPlayer::GetWindowHandle() {
  if (!m_bVideo) return nullptr;
  if (!Query("status", " window handle")) return nullptr;
  return MciWindowFromHandle(static_cast<unsigned>(StrToInt(m_szReply)));
}

int CMciPlayer::GetLengthSeconds() const {
  if (m_strTimeFormat == "frames") return m_nFrameRate == 0 ? 3600 : m_nLength / m_nFrameRate;
  return m_nLength / 1000;
}

int CMciPlayer::GetPositionSeconds() {
  if (m_strTimeFormat == "frames") return m_nFrameRate == 0 ? 0 : GetPosition() / m_nFrameRate;
  return GetPosition() / 1000;
}
