/*
 * Reads and sets the volume and mute switch of ALSA's Master element on the default device. Open
 * has to succeed first; FindMasterLine then picks the element, notes its playback channels and
 * hooks up change events, and the volume calls fail until it has. Changes made elsewhere reach the
 * handler when HandleEvents runs, as ALSA delivers its callbacks from there.
 */
#include "platform/mixer/Mixer.h"

#include <alsa/asoundlib.h>

namespace {

class CAlsaMixer : public IMixer {
public:
  ~CAlsaMixer() override {
    if (m_hMixer) snd_mixer_close(m_hMixer);
  }

  bool Open() override {
    if (!SystemHasSoundCard()) return false;
    if (snd_mixer_open(&m_hMixer, 0) < 0) {
      m_hMixer = nullptr;
      return false;
    }
    // ALSA needs this order: attach the device, register the simple element class, then load the
    // elements. If a step fails the mixer is closed and the handle cleared, so that later calls
    // and the destructor see it as not open.
    if (snd_mixer_attach(m_hMixer, "default") < 0 || snd_mixer_selem_register(m_hMixer, nullptr, nullptr) < 0 ||
        snd_mixer_load(m_hMixer) < 0) {
      snd_mixer_close(m_hMixer);
      m_hMixer = nullptr;
      return false;
    }
    return true;
  }

  bool FindMasterLine(MixerLineInfo& info) override {
    m_elem = Master();
    if (!m_elem) return false;
    // Keeps only the channels the element really has. Their places in this list are the channel
    // numbers GetVolume takes, not ALSA's own.
    m_channels.clear();
    for (int c = SND_MIXER_SCHN_FRONT_LEFT; c <= SND_MIXER_SCHN_LAST; ++c)
      if (snd_mixer_selem_has_playback_channel(m_elem, static_cast<snd_mixer_selem_channel_id_t>(c)))
        m_channels.push_back(static_cast<snd_mixer_selem_channel_id_t>(c));
    info.nChannels = static_cast<int>(m_channels.size());
    long lo = 0, hi = 0;
    // When one of these conditions fails, the volume fields of info stay as the caller passed
    // them, and the function still succeeds.
    if (snd_mixer_selem_has_playback_volume(m_elem) && snd_mixer_selem_is_active(m_elem) &&
        snd_mixer_selem_get_playback_volume_range(m_elem, &lo, &hi) >= 0 && !m_channels.empty()) {
      info.bHasVolume = true;
      info.nMinimum = lo;
      info.nMaximum = hi;
      // The number of steps between the ends: a range of 0 to 87 has 87.
      info.nSteps = hi - lo;
    }
    // The element keeps a plain pointer to this object, so the object must stay at its address
    // while the mixer is open; the destructor closes the mixer.
    snd_mixer_elem_set_callback_private(m_elem, this);
    snd_mixer_elem_set_callback(m_elem, &CAlsaMixer::OnElementEvent);
    return true;
  }

  bool GetVolume(int channel, long& value) override {
    if (!m_elem || channel < 0 || channel >= static_cast<int>(m_channels.size())) return false;
    return snd_mixer_selem_get_playback_volume(m_elem, m_channels[channel], &value) >= 0;
  }

  bool SetVolumeAll(long value) override {
    return m_elem && snd_mixer_selem_set_playback_volume_all(m_elem, value) >= 0;
  }

  bool GetSwitches(std::vector<MixerSwitch>& switches) override {
    switches.clear();
    // Looks the element up again, so this works without FindMasterLine. The channel list is not
    // filled here, though, and SetSwitch needs it for separate switches.
    m_elem = Master();
    if (!m_elem) return false;
    if (snd_mixer_selem_has_playback_switch(m_elem)) {
      MixerSwitch sw;
      sw.kind = MixerSwitch::Mute;
      // Joined means one switch for all channels; SetSwitch then reads only the first value.
      sw.bUniform = snd_mixer_selem_has_playback_switch_joined(m_elem);
      switches.push_back(sw);
    }
    return true;
  }

  bool SetSwitch(const MixerSwitch& sw, const std::vector<int>& values) override {
    if (!m_elem || sw.kind != MixerSwitch::Mute || values.empty()) return false;
    // ALSA's playback switch is on when sound plays, the opposite of a mute switch.
    if (sw.bUniform) return snd_mixer_selem_set_playback_switch_all(m_elem, values[0] ? 0 : 1) >= 0;
    bool ok = true;
    // Goes on after a failure so that the other channels are still set, and reports success only
    // if each call worked. Surplus channels or values are passed over.
    for (size_t i = 0; i < m_channels.size() && i < values.size(); ++i)
      ok &= snd_mixer_selem_set_playback_switch(m_elem, m_channels[i], values[i] ? 0 : 1) >= 0;
    return ok;
  }

  void SetChangeHandler(std::function<void()> handler) override { m_onChange = std::move(handler); }

  void HandleEvents() override {
    if (m_hMixer) snd_mixer_handle_events(m_hMixer);
  }

private:
  snd_mixer_elem_t* Master() const {
    if (!m_hMixer) return nullptr;
    snd_mixer_selem_id_t* sid = nullptr;
    // The memory lies on the stack and ends with this function, so there is nothing to free.
    snd_mixer_selem_id_alloca(&sid);
    snd_mixer_selem_id_set_index(sid, 0);
    snd_mixer_selem_id_set_name(sid, "Master");
    return snd_mixer_find_selem(m_hMixer, sid);
  }

  static int OnElementEvent(snd_mixer_elem_t* elem, unsigned int mask) {
    auto* self = static_cast<CAlsaMixer*>(snd_mixer_elem_get_callback_private(elem));
    // Passes on events that carry the value bit, on the thread that called HandleEvents.
    if (self && (mask & SND_CTL_EVENT_MASK_VALUE) && self->m_onChange) self->m_onChange();
    return 0;
  }

  snd_mixer_t* m_hMixer = nullptr;
  snd_mixer_elem_t* m_elem = nullptr;
  std::vector<snd_mixer_selem_channel_id_t> m_channels;
  std::function<void()> m_onChange;
};

}  // namespace

std::unique_ptr<IMixer> CreateSystemMixer() { return std::make_unique<CAlsaMixer>(); }

bool SystemHasSoundCard() {
  // Starting from -1 asks for the first card. ALSA leaves -1 there when none exists and still
  // returns 0, so both results are tested.
  int card = -1;
  return snd_card_next(&card) == 0 && card >= 0;
}
