#pragma once
// Helpers of the media tests: media files made on the spot (a PCM WAV written here, short
// clips made by ffmpeg) and a command interface that records what the player sends.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "media/MciPlayer.h"

namespace test {

// A mono 16-bit sine tone of the given length.
std::string WriteWav(const std::string& path, int milliseconds, int rate = 22050);
// A 320 x 240, 25 frames-per-second clip of the given seconds (MPEG-4 in .avi, else
// MPEG-1); "" when ffmpeg is missing.
std::string MakeClip(const std::string& path, int seconds = 2);
// A clip with a moving test picture of the given size (none when empty) and a tone (when
// `sound`), in the container the extension names, with that container's usual codecs;
// "" when ffmpeg fails.
std::string MakeMedia(const std::string& path, double seconds, int width, int height, bool sound);
// A MIDI file playing `notes` quarter notes at 120 beats a minute (half a second each).
std::string WriteMidi(const std::string& path, int notes);

// Records every command and answers from a table: by the exact command text, or for any
// open command by the key "open". Unlisted commands succeed with an empty reply. The
// master-volume fallback is recorded too. Must outlive the players using it.
struct Recorder {
  std::vector<std::string> sent;
  std::map<std::string, std::pair<uint32_t, std::string>> answers;
  std::vector<std::string> master;
  int masterPercent = 42;

  MciBackend Backend();
  size_t Count(const std::string& prefix) const;
};

}  // namespace test
