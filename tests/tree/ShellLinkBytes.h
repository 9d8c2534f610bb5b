#pragma once
// Shell-link (.lnk) files made on the spot, as Windows writes them.

#include <cstdint>
#include <string>

namespace test {

inline void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
inline void Put32(std::string& s, uint32_t v) {
  Put16(s, static_cast<uint16_t>(v & 0xFFFF));
  Put16(s, static_cast<uint16_t>(v >> 16));
}

// One StringData field; Unicode fields are UTF-16LE (the test strings are ASCII or given as
// code units).
inline void PutString(std::string& s, const std::u16string& text, bool unicode) {
  Put16(s, static_cast<uint16_t>(text.size()));
  for (char16_t c : text) {
    if (unicode) Put16(s, static_cast<uint16_t>(c));
    else s += static_cast<char>(c);
  }
}

struct LinkSpec {
  bool unicode = true;
  bool idList = true;
  bool linkInfo = true;
  std::u16string name = u"A description";
  std::u16string workingDir;
  std::u16string arguments = u"--flag";
};

// A shell link as Windows writes it: header, target ID list, link info, string data.
inline std::string MakeLink(const LinkSpec& spec) {
  std::string s;
  uint32_t flags = 0x04 | 0x20;  // name, arguments
  if (spec.idList) flags |= 0x01;
  if (spec.linkInfo) flags |= 0x02;
  if (!spec.workingDir.empty()) flags |= 0x10;
  if (spec.unicode) flags |= 0x80;
  Put32(s, 0x4C);
  const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  s.append(reinterpret_cast<const char*>(clsid), 16);
  Put32(s, flags);
  Put32(s, 0x10);                 // file attributes
  s.append(24, '\0');             // three times
  Put32(s, 1234);                 // file size
  Put32(s, 0);                    // icon index
  Put32(s, 1);                    // show normal
  s.append(2 + 2 + 4 + 4, '\0');  // hot key, reserved
  if (spec.idList) {
    const std::string item = std::string("\x14\x00\x1F\x50", 4) + std::string(16, '\x11');
    Put16(s, static_cast<uint16_t>(item.size() + 2));
    s += item;
    Put16(s, 0);  // terminal ID
  }
  if (spec.linkInfo) {
    std::string info;
    Put32(info, 0x1C);  // header size
    Put32(info, 1);     // volume id and local base path
    for (int i = 0; i < 4; ++i) Put32(info, 0);
    info += "C:\\target.exe";
    info += '\0';
    std::string sized;
    Put32(sized, static_cast<uint32_t>(info.size() + 4));
    s += sized + info;
  }
  PutString(s, spec.name, spec.unicode);
  if (!spec.workingDir.empty()) PutString(s, spec.workingDir, spec.unicode);
  PutString(s, spec.arguments, spec.unicode);
  return s;
}

}  // namespace test
