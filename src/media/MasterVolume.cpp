#include "media/MasterVolume.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/mixer/Mixer.h"

CMasterVolume::CMasterVolume(const MixerFactory& factory) {
  m_pMixer = factory ? factory() : CreateSystemMixer();
  m_bOpen = m_pMixer && m_pMixer->Open();
  if (!m_bOpen) {
    m_pMixer.reset();
    return;
  }
  MixerLineInfo info;
  if (!m_pMixer->FindMasterLine(info)) {
    m_pMixer.reset();
    m_bOpen = false;
    return;
  }
  m_bHasVolume = info.bHasVolume;
  m_nChannels = info.nChannels;
  if (m_bHasVolume) {
    m_nMinimum = info.nMinimum;
    m_nMaximum = info.nMaximum;
    m_nSteps = info.nSteps;
  }
  m_bReady = true;
  m_pMixer->SetChangeHandler([this] {
    const long v = GetValue();
    if (v != -1 && m_pfnObserver) m_pfnObserver(v, m_nObserverData);
  });
}

CMasterVolume::~CMasterVolume() = default;

long CMasterVolume::GetValue() const {
  long v = 0;
  if (!m_bHasVolume || !m_pMixer || !m_pMixer->GetVolume(0, v)) return -1;
  return v;
}

void CMasterVolume::SetValue(long value) {
  if (!m_bHasVolume || !m_pMixer) return;
  const auto u = static_cast<uint32_t>(value);
  if (u < static_cast<uint32_t>(m_nMinimum) || u > static_cast<uint32_t>(m_nMaximum)) return;
  m_pMixer->SetVolumeAll(value);
}

void CMasterVolume::SetObserver(Observer observer, long data) {
  m_pfnObserver = observer;
  m_nObserverData = data;
}

void CMasterVolume::HandleEvents() {
  if (m_pMixer) m_pMixer->HandleEvents();
}

void CMasterVolume::SwitchSound(bool on) {
  if (!m_bReady) return;
  std::vector<MixerSwitch> switches;
  if (!m_pMixer->GetSwitches(switches)) return;
  for (const MixerSwitch& sw : switches) {
    const int value = sw.kind == MixerSwitch::Mute ? (on ? 0 : 1) : (on ? 1 : 0);
    const int channels = sw.bUniform ? 1 : std::max(1, m_nChannels);
    const std::vector<int> values(static_cast<size_t>(channels) * std::max(1, sw.nItems), value);
    m_pMixer->SetSwitch(sw, values);
  }
}

int MasterPercentFromValue(long value, long minimum, long maximum) {
  const auto range = static_cast<uint32_t>(maximum - minimum);
  if (range == 0) return -1;
  return static_cast<int>(static_cast<double>(static_cast<uint32_t>(value - minimum)) / range * 100.0);
}

long MasterValueFromPercent(int percent, long minimum, long maximum) {
  const auto range = static_cast<uint32_t>(maximum - minimum);
  // The bounds' lower end is added so that a control not starting at 0 reads back the
  // percent it was given.
  return minimum + std::labs(static_cast<long>(static_cast<double>(range) * percent * 0.01));
}

int GetMasterPercent(const CMasterVolume::MixerFactory& factory) {
  CMasterVolume master(factory);
  if (!master.HasVolumeControl()) return -1;
  const long v = master.GetValue();
  if (v == -1) return -1;
  return MasterPercentFromValue(v, master.GetMinimum(), master.GetMaximum());
}

void SetMasterPercent(int percent, const CMasterVolume::MixerFactory& factory) {
  CMasterVolume master(factory);
  if (!master.HasVolumeControl()) return;
  master.SetValue(MasterValueFromPercent(percent, master.GetMinimum(), master.GetMaximum()));
}

void SetMasterSound(bool on, const CMasterVolume::MixerFactory& factory) {
  CMasterVolume master(factory);
  if (on) {
    master.SoundOn();
  } else {
    master.SoundOff();
  }
}
