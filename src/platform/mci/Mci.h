#pragma once
// The media-control string interface: commands such as "open \"a.wav\" type waveaudio alias
// x", "play x from 0" or "status x position" are parsed here and carried out by libmpv.
// Numeric answers come back as decimal text. Every call returns 0 or one of the error codes
// below, whose text MciGetErrorString gives.
//
// Quoted arguments may hold spaces; inside quotes a backslash escapes a double quote or a
// backslash, so any file name can be written into a command (MciQuote does it).

#include <cstdint>
#include <string>

class QWidget;

enum : uint32_t {
  MCIERR_BASE = 256,
  MCIERR_INVALID_DEVICE_ID = MCIERR_BASE + 1,
  MCIERR_UNRECOGNIZED_KEYWORD = MCIERR_BASE + 3,
  MCIERR_UNRECOGNIZED_COMMAND = MCIERR_BASE + 5,
  MCIERR_HARDWARE = MCIERR_BASE + 6,
  MCIERR_INVALID_DEVICE_NAME = MCIERR_BASE + 7,
  MCIERR_OUT_OF_MEMORY = MCIERR_BASE + 8,
  MCIERR_CANNOT_LOAD_DRIVER = MCIERR_BASE + 10,
  MCIERR_MISSING_COMMAND_STRING = MCIERR_BASE + 11,
  MCIERR_BAD_INTEGER = MCIERR_BASE + 14,
  MCIERR_MISSING_PARAMETER = MCIERR_BASE + 17,
  MCIERR_UNSUPPORTED_FUNCTION = MCIERR_BASE + 18,
  MCIERR_FILE_NOT_FOUND = MCIERR_BASE + 19,
  MCIERR_DEVICE_NOT_READY = MCIERR_BASE + 20,
  MCIERR_OUTOFRANGE = MCIERR_BASE + 26,
  MCIERR_DEVICE_TYPE_REQUIRED = MCIERR_BASE + 31,
  MCIERR_DUPLICATE_ALIAS = MCIERR_BASE + 33,
  MCIERR_BAD_TIME_FORMAT = MCIERR_BASE + 37,
  MCIERR_NO_CLOSING_QUOTE = MCIERR_BASE + 38,
  MCIERR_INVALID_FILE = MCIERR_BASE + 40,
  MCIERR_SEQ_NO_SOUNDFONT = MCIERR_BASE + 87,
  MCIERR_NO_WINDOW = MCIERR_BASE + 90,
  MCIERR_FILE_READ = MCIERR_BASE + 92,
  MCIERR_FILE_WRITE = MCIERR_BASE + 94,
  MCIERR_OPEN_CANCELLED = MCIERR_BASE + 100,
};

// Sends one command. An open waits until the file is ready, at most a few seconds; the
// window keeps painting meanwhile, and a click or a key (or a close of the alias) cancels it.
// The sequencer type plays MIDI files through a software synthesizer. The reply (may be null) receives the answer of a query, cut to
// length − 1 bytes and zero-terminated.
uint32_t MciSendString(const std::string& command, char* reply, unsigned length);
// The text of an error code, cut to length − 1 bytes. False for an unknown code.
bool MciGetErrorString(uint32_t error, char* text, unsigned length);

// The command-text form of an argument: in double quotes, with " and \ escaped.
std::string MciQuote(const std::string& argument);

// Windows are named in commands by number ("parent 3", the reply of "window handle").
unsigned MciWindowHandle(QWidget* window);
QWidget* MciWindowFromHandle(unsigned handle);

// The audio output devices play through; "null" plays silently in exact time. By default
// the desktop's sound server or ALSA, and silence on a machine without a sound card (an
// empty text restores that default).
void MciSetAudioOutput(const std::string& output);

// How long an open may wait for its file (10 seconds unless set).
void MciSetOpenTimeout(double seconds);
