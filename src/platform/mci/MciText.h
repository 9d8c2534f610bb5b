#pragma once
// The text side of the media-control commands, apart from any device: splitting a command
// into words and converting between seconds and the two time formats.

#include <cstdint>
#include <string>
#include <vector>

namespace mci {

// Splits at white space; a double-quoted word keeps its spaces and may escape " and \ with
// a backslash. False when a quote is left open.
bool SplitCommand(const std::string& command, std::vector<std::string>& words);

// A whole decimal number (optional sign); false for anything else.
bool ParseInteger(const std::string& word, long long& value);

// Device time in the time format: frames at the frame rate, or milliseconds.
long long UnitsFromSeconds(double seconds, bool frames, double fps);
double SecondsFromUnits(long long units, bool frames, double fps);

// Lower-case ASCII copy, for keywords (file names are never lowered).
std::string LowerAscii(std::string s);

}  // namespace mci
