#pragma once
// The master output line of the sound card: its volume and its mute switch. Used for one
// operation at a time when a media device takes no audio commands of its own.

#include <cstdint>
#include <functional>
#include <memory>

class IMixer;

class CMasterVolume {
public:
  using Observer = void (*)(long value, long data);
  using MixerFactory = std::function<std::unique_ptr<IMixer>()>;

  // Opens the mixer the factory makes (the system's by default).
  explicit CMasterVolume(const MixerFactory& factory = {});
  ~CMasterVolume();
  CMasterVolume(const CMasterVolume&) = delete;
  CMasterVolume& operator=(const CMasterVolume&) = delete;

  virtual bool HasVolumeControl() const { return m_bHasVolume; }
  virtual void SoundOn() { SwitchSound(true); }
  virtual void SoundOff() { SwitchSound(false); }
  virtual long GetSteps() const { return m_bHasVolume ? m_nSteps : -1; }
  virtual long GetMinimum() const { return m_bHasVolume ? m_nMinimum : -1; }
  virtual long GetMaximum() const { return m_bHasVolume ? m_nMaximum : -1; }
  // The first channel's value; −1 without a volume control or when it cannot be read.
  virtual long GetValue() const;
  // Every channel; nothing outside the control's bounds.
  virtual void SetValue(long value);
  virtual void SetObserver(Observer observer, long data);

  // Delivers pending change notices to the observer.
  void HandleEvents();

  bool m_bOpen = false;
  bool m_bReady = false;
  bool m_bHasVolume = false;
  int m_nChannels = 0;
  long m_nMinimum = -1;
  long m_nMaximum = -1;
  long m_nSteps = 0;
  Observer m_pfnObserver = nullptr;
  long m_nObserverData = 0;

private:
  void SwitchSound(bool on);
  std::unique_ptr<IMixer> m_pMixer;
};

// Percent arithmetic of the master line, apart from any device.
int MasterPercentFromValue(long value, long minimum, long maximum);
long MasterValueFromPercent(int percent, long minimum, long maximum);

// One operation each, on a fresh instance. −1 when there is no volume control.
int GetMasterPercent(const CMasterVolume::MixerFactory& factory = {});
void SetMasterPercent(int percent, const CMasterVolume::MixerFactory& factory = {});
void SetMasterSound(bool on, const CMasterVolume::MixerFactory& factory = {});
