#pragma once
// The media command layer: the one place that knows the media-control command texts. The
// media view opens files and places the video through it; the media bar drives playback,
// speed, volume and sound through it. One file at a time, under the alias "QuorvinMedia".

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

inline constexpr const char* MCI_ALIAS = "QuorvinMedia";

// What the layer talks to: the command interface and the master-volume fallback.
struct MciBackend {
  std::function<uint32_t(const std::string& command, char* reply, unsigned length)> send;
  std::function<bool(uint32_t error, char* text, unsigned length)> errorText;
  std::function<int()> getMasterPercent;
  std::function<void(int)> setMasterPercent;
  std::function<void(bool)> setMasterSound;
  static MciBackend System();
};

// The device type named in the open command for an extension.
std::string MciDeviceTypeForExtension(const std::string& ext);
bool ExtensionInList(const std::string& ext, const std::string& list);
// At most three characters after the path's last ".", lower case (the path's first three
// when it has none).
std::string MciExtensionOfPath(const std::string& path);
// "h:m:s" from an hour on, else "m:s"; no field is padded.
std::string FormatPlayTime(int seconds);
// The leading decimal number of a text; 0 when there is none.
int StrToInt(const char* text);

class CMciPlayer {
public:
  explicit CMciPlayer(MciBackend backend = MciBackend::System());
  virtual ~CMciPlayer();

  // Opens the file, learns its speed, type, frame rate, time format and length. The result
  // text is "OK", or the error text and the command on two lines.
  void Open(QWidget* parent, const std::string& path, std::string& result);
  void Close();
  void PlayFromStart();
  void PlayOn();
  void PlayReverse();
  void SetSpeed(int speed);
  void Seek(int position);
  void Stop();
  void TogglePause();
  void PutWindow(int left, int top, int width, int height);
  void CopyFrame();
  void SetAudio(bool on);
  void SetVolume(int volume);

  int QuerySpeed();
  std::string QueryDeviceType();
  std::string ApplyTimeFormat();
  int GetFrameRate();
  int GetLength();
  int GetPosition();
  // The device has stopped by itself (its end, or its start when playing backwards), or
  // does not answer at all.
  bool HasDeviceStopped();
  QWidget* GetWindowHandle();
  int GetVolume();
  int GetLengthSeconds() const;
  int GetPositionSeconds();

  uint32_t m_nError = 0;
  std::string m_strCommand;
  char m_szReply[100] = {};
  bool m_bVideo = false;
  std::string m_strExt;
  std::string m_strType;
  std::string m_strDeviceType;
  std::string m_strTimeFormat;
  int m_nLength = 0;
  int m_nFrameRate = 0;
  bool m_bPaused = false;
  int m_nSpeed = 0;
  std::string m_strPath;
  bool m_bMciAudio = true;

private:
  // "<verb> QuorvinMedia<tail>", sent without a reply; true on success.
  bool Command(const char* verb, const std::string& tail = " ");
  // The same with the reply buffer; the reply text, "" on failure.
  bool Query(const char* verb, const std::string& tail);

  MciBackend m_backend;
};
