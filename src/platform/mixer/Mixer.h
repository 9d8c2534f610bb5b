#pragma once
// The audio mixer: the master playback line of the default sound device, its volume and
// its switches. One real backend on ALSA's simple mixer ("Master" of "default").

#include <functional>
#include <memory>
#include <vector>

struct MixerLineInfo {
  int nChannels = 0;
  bool bHasVolume = false;  // an enabled volume control
  long nMinimum = 0;
  long nMaximum = 0;
  long nSteps = 0;
};

struct MixerSwitch {
  enum Kind { Mute, Select } kind = Mute;  // Select: each item switches a source on or off
  bool bUniform = true;  // one value serves every channel
  int nItems = 1;
  int nId = 0;
};

class IMixer {
public:
  virtual ~IMixer() = default;
  // Opens the default device's mixer; false when there is no sound card.
  virtual bool Open() = 0;
  // Finds the master playback line.
  virtual bool FindMasterLine(MixerLineInfo& info) = 0;
  virtual bool GetVolume(int channel, long& value) = 0;
  virtual bool SetVolumeAll(long value) = 0;
  // The line's switches, read anew; false when the line can no longer be read.
  virtual bool GetSwitches(std::vector<MixerSwitch>& switches) = 0;
  // Values as a mute switch takes them (1 = muted) or a select switch (1 = item on), one
  // per channel (one when uniform) times the items.
  virtual bool SetSwitch(const MixerSwitch& sw, const std::vector<int>& values) = 0;
  // Called from HandleEvents when the line's volume changed elsewhere.
  virtual void SetChangeHandler(std::function<void()> handler) = 0;
  virtual void HandleEvents() = 0;
};

std::unique_ptr<IMixer> CreateSystemMixer();

// True when the system has a sound card at all.
bool SystemHasSoundCard();
