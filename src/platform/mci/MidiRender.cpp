#include "platform/mci/MidiRender.h"

#include <fluidsynth.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/fileio/RegularFile.h"

namespace {

constexpr int RATE = 44100;
constexpr long long MAX_FRAMES = 20LL * 60 * RATE;  // twenty minutes
constexpr int TAIL_FRAMES = RATE;                // lets the last notes ring out

void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}

std::string WavHeader(uint32_t dataBytes) {
  std::string h = "RIFF";
  Put32(h, 36 + dataBytes);
  h += "WAVEfmt ";
  Put32(h, 16);
  Put16(h, 1);  // PCM
  Put16(h, 2);
  Put32(h, RATE);
  Put32(h, RATE * 4);
  Put16(h, 4);
  Put16(h, 16);
  h += "data";
  Put32(h, dataBytes);
  return h;
}

// FluidSynth's own messages would go to the terminal.
void Quiet(int, const char*, void*) {}

// One synthesizer with the sound font loaded, kept for the whole run: loading the font
// takes far longer than rendering a song.
struct Synth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  bool ok = false;
};

std::mutex g_synthLock;

Synth& LoadedSynth() {
  static Synth s = [] {
    Synth s;
    for (int level = 0; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, Quiet, nullptr);
    const std::string font = MidiSoundFontPath();
    if (font.empty()) return s;
    s.settings = new_fluid_settings();
    if (!s.settings) return s;
    fluid_settings_setnum(s.settings, "synth.sample-rate", RATE);
    fluid_settings_setint(s.settings, "synth.cpu-cores", 2);
    s.synth = new_fluid_synth(s.settings);
    s.ok = s.synth && fluid_synth_sfload(s.synth, font.c_str(), 1) != FLUID_FAILED;
    return s;
  }();
  return s;
}

}  // namespace

std::string MidiSoundFontPath() {
  if (const char* env = std::getenv("QUORVIN_SOUNDFONT"); env && *env) return IsRegularFile(env) ? env : "";
  static const char* const kFonts[] = {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                                       "/usr/share/soundfonts/default.sf2", "/usr/share/soundfonts/FluidR3_GM.sf2"};
  for (const char* f : kFonts)
    if (IsRegularFile(f)) return f;
  return "";
}

MidiResult RenderMidiToWav(const std::string& midiBytes, const std::string& wavPath, const std::atomic<bool>& cancel) {
  std::lock_guard<std::mutex> lock(g_synthLock);
  Synth& s = LoadedSynth();
  if (!s.ok) return MidiSoundFontPath().empty() ? MidiResult::NoSoundFont : MidiResult::BadFile;
  fluid_synth_system_reset(s.synth);
  std::unique_ptr<fluid_player_t, decltype(&delete_fluid_player)> player(new_fluid_player(s.synth),
                                                                          delete_fluid_player);
  if (!player || fluid_player_add_mem(player.get(), midiBytes.data(), midiBytes.size()) != FLUID_OK ||
      fluid_player_play(player.get()) != FLUID_OK)
    return MidiResult::BadFile;

  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(wavPath.c_str(), "wb"), std::fclose);
  if (!out) return MidiResult::WriteFailed;
  const std::string placeholder = WavHeader(0);
  if (std::fwrite(placeholder.data(), 1, placeholder.size(), out.get()) != placeholder.size())
    return MidiResult::WriteFailed;
  constexpr int CHUNK = 4096;
  std::vector<int16_t> buffer(CHUNK * 2);
  long long frames = 0;
  int tail = TAIL_FRAMES;
  bool sawNotes = false;
  while (frames < MAX_FRAMES && tail > 0) {
    if (cancel.load()) {
      fluid_player_stop(player.get());
      return MidiResult::Cancelled;
    }
    // The player goes on for a while after its last event: the song ends at its last tick.
    const int total = fluid_player_get_total_ticks(player.get());
    if (fluid_player_get_status(player.get()) != FLUID_PLAYER_PLAYING ||
        (total > 0 && fluid_player_get_current_tick(player.get()) >= total))
      tail -= CHUNK;
    if (fluid_synth_write_s16(s.synth, CHUNK, buffer.data(), 0, 2, buffer.data(), 1, 2) != FLUID_OK)
      return MidiResult::BadFile;
    if (std::fwrite(buffer.data(), sizeof(int16_t), buffer.size(), out.get()) != buffer.size())
      return MidiResult::WriteFailed;
    frames += CHUNK;
    sawNotes = sawNotes || fluid_player_get_total_ticks(player.get()) > 0;
  }
  fluid_player_stop(player.get());
  if (!sawNotes) return MidiResult::BadFile;
  const std::string header = WavHeader(static_cast<uint32_t>(frames * 4));
  if (std::fseek(out.get(), 0, SEEK_SET) != 0 || std::fwrite(header.data(), 1, header.size(), out.get()) != header.size())
    return MidiResult::WriteFailed;
  if (std::fflush(out.get()) != 0) return MidiResult::WriteFailed;
  return MidiResult::Ok;
}
