// libFuzzer harness for the media command parser: splitting a command text into words
// (quotes, escapes), reading numbers from them, and the whole interpreter for commands that
// need no device ("status" of an alias that is not open, "close", "sysinfo", ...).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mci/Mci.h"
#include "platform/mci/MciText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string command(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words;
  if (mci::SplitCommand(command, words)) {
    size_t total = 0;
    for (const std::string& w : words) {
      total += w.size();
      long long n = 0;
      if (mci::ParseInteger(w, n)) {
        const double seconds = mci::SecondsFromUnits(n, true, 25.0);
        (void)mci::UnitsFromSeconds(seconds, true, 25.0);
        (void)mci::UnitsFromSeconds(seconds, false, 0.0);
      }
    }
    if (total > size) __builtin_trap();
  }
  // "open" starts a player: only the commands that answer without one go further.
  if (!words.empty() && mci::LowerAscii(words[0]) != "open") {
    char reply[128];
    MciSendString(command, reply, sizeof reply);
  }
  return 0;
}
