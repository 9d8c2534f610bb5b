#pragma once
// MIDI files played by a software synthesizer: FluidSynth renders the whole file with the
// General MIDI sound font into a WAV file, which then plays like any other sound.

#include <atomic>
#include <string>

enum class MidiResult { Ok, NoSoundFont, BadFile, Cancelled, WriteFailed };

// The sound font used, or "" when none is installed.
std::string MidiSoundFontPath();

// Renders the MIDI bytes into a 16-bit stereo WAV file at `wavPath`. Stops early (and
// answers Cancelled) once `cancel` becomes true; a song longer than twenty minutes is cut there.
MidiResult RenderMidiToWav(const std::string& midiBytes, const std::string& wavPath, const std::atomic<bool>& cancel);
