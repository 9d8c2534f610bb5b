#pragma once
// Media files made on the spot: a PCM WAV written here, a short MPEG-1 clip made by ffmpeg.

#include <string>

namespace test {

// A mono 16-bit sine tone of the given length.
std::string WriteWav(const std::string& path, int milliseconds, int rate = 22050);
// A 320 x 240, 25 frames-per-second clip of the given seconds (MPEG-4 in .avi, else
// MPEG-1); "" when ffmpeg is missing.
std::string MakeClip(const std::string& path, int seconds = 2);

}  // namespace test
