// libFuzzer harness for the shortcut readers: the Windows .lnk format and the working folder
// of a desktop entry, both from the same bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/shell/ShellLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Shell::ShellLinkStrings strings;
  if (Shell::ParseShellLink(bytes, strings)) {
    // Every string lies inside the file.
    for (const std::string* s : {&strings.description, &strings.relativePath, &strings.workingDir,
                                 &strings.arguments, &strings.iconLocation})
      if (s->size() > size * 3) __builtin_trap();
  }
  const std::string dir = Shell::ParseDesktopEntryPath(bytes);
  if (dir.size() > size * 4) __builtin_trap();
  return 0;
}
