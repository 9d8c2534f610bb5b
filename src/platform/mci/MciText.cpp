/*
 * Turns command text into words and numbers, and times into device units and back. The functions
 * share no state and can be called in any order.
 */
#include "platform/mci/MciText.h"

#include <cmath>
#include <cstdlib>

namespace mci {

bool SplitCommand(const std::string& command, std::vector<std::string>& words) {
  words.clear();
  size_t i = 0;
  const size_t n = command.size();
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (i < n) {
    while (i < n && space(command[i])) ++i;
    if (i >= n) break;
    std::string word;
    // Quotes count only at the start of a word. An empty pair gives an empty word, which is kept.
    if (command[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        const char c = command[i++];
        // Before other characters a backslash stays as it is.
        if (c == '\\' && i < n && (command[i] == '"' || command[i] == '\\')) {
          word += command[i++];
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          word += c;
        }
      }
      if (!closed) return false;
    } else {
      while (i < n && !space(command[i])) word += command[i++];
    }
    words.push_back(std::move(word));
  }
  return true;
}

bool ParseInteger(const std::string& word, long long& value) {
  if (word.empty()) return false;
  size_t i = (word[0] == '-' || word[0] == '+') ? 1 : 0;
  // Eighteen digits always fit a long long, so the conversion below cannot overflow. On failure
  // value is left unchanged.
  if (i >= word.size() || word.size() - i > 18) return false;
  for (size_t k = i; k < word.size(); ++k)
    if (word[k] < '0' || word[k] > '9') return false;
  value = std::strtoll(word.c_str(), nullptr, 10);
  return true;
}

long long UnitsFromSeconds(double seconds, bool frames, double fps) {
  // Rounding an infinite or undefined time has no usable result, so such times count as 0.
  if (!std::isfinite(seconds) || seconds < 0) return 0;
  return frames ? std::llround(seconds * fps) : std::llround(seconds * 1000.0);
}

double SecondsFromUnits(long long units, bool frames, double fps) {
  // Without a frame rate the answer is 0 instead of a division by zero.
  if (frames) return fps > 0 ? static_cast<double>(units) / fps : 0.0;
  return static_cast<double>(units) / 1000.0;
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace mci
