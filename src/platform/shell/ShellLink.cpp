#include "platform/shell/ShellLink.h"

#include <glib.h>

#include <QString>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/codepage/CodePage.h"
#include "platform/fileio/RegularFile.h"

namespace Shell {

namespace {

// Header size, then the class identifier 00021401-0000-0000-C000-000000000046.
constexpr uint32_t kHeaderSize = 0x4C;
constexpr unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

enum : uint32_t {
  HasLinkTargetIDList = 0x01,
  HasLinkInfo = 0x02,
  HasName = 0x04,
  HasRelativePath = 0x08,
  HasWorkingDir = 0x10,
  HasArguments = 0x20,
  HasIconLocation = 0x40,
  IsUnicode = 0x80,
};

// A bounds-checked little-endian reader.
class Reader {
public:
  explicit Reader(std::string_view bytes) : m_bytes(bytes) {}
  bool Skip(size_t n) {
    if (n > m_bytes.size() - m_pos) return false;
    m_pos += n;
    return true;
  }
  bool U16(uint16_t& v) {
    if (m_bytes.size() - m_pos < 2) return false;
    v = static_cast<uint16_t>(Byte(0) | Byte(1) << 8);
    m_pos += 2;
    return true;
  }
  bool U32(uint32_t& v) {
    if (m_bytes.size() - m_pos < 4) return false;
    v = Byte(0) | Byte(1) << 8 | Byte(2) << 16 | static_cast<uint32_t>(Byte(3)) << 24;
    m_pos += 4;
    return true;
  }
  bool Take(size_t n, std::string_view& out) {
    if (n > m_bytes.size() - m_pos) return false;
    out = m_bytes.substr(m_pos, n);
    m_pos += n;
    return true;
  }
  size_t Pos() const { return m_pos; }
  std::string_view Rest() const { return m_bytes.substr(m_pos); }

private:
  uint32_t Byte(size_t i) const { return static_cast<unsigned char>(m_bytes[m_pos + i]); }
  std::string_view m_bytes;
  size_t m_pos = 0;
};

// One StringData field: a character count, then UTF-16LE or 8-bit characters.
bool ReadStringData(Reader& r, bool unicode, std::string& out) {
  uint16_t count = 0;
  if (!r.U16(count)) return false;
  std::string_view raw;
  if (!r.Take(unicode ? size_t{count} * 2 : count, raw)) return false;
  if (!unicode) {
    out.assign(raw);
    return true;
  }
  std::u16string wide(count, u'\0');
  for (size_t i = 0; i < count; ++i)
    wide[i] = static_cast<char16_t>(static_cast<unsigned char>(raw[2 * i]) | static_cast<unsigned char>(raw[2 * i + 1]) << 8);
  out = CodePage::FromQString(QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size())));
  return true;
}

// Shortcut files are small; anything bigger is no shortcut of ours to follow.
constexpr long long kMaxShortcutBytes = 1 << 20;

std::string LowerSuffix(const std::string& path, size_t n) {
  return path.size() < n ? std::string() : CodePage::ToLowerMB(std::string_view(path).substr(path.size() - n));
}

}  // namespace

bool ParseShellLink(std::string_view bytes, ShellLinkStrings& out) {
  Reader r(bytes);
  uint32_t headerSize = 0;
  std::string_view clsid;
  uint32_t flags = 0;
  if (!r.U32(headerSize) || headerSize != kHeaderSize) return false;
  if (!r.Take(16, clsid) || std::memcmp(clsid.data(), kLinkClsid, 16) != 0) return false;
  if (!r.U32(flags) || !r.Skip(kHeaderSize - r.Pos())) return false;
  if (flags & HasLinkTargetIDList) {
    uint16_t idListSize = 0;
    if (!r.U16(idListSize) || !r.Skip(idListSize)) return false;
  }
  if (flags & HasLinkInfo) {
    uint32_t linkInfoSize = 0;
    // The size counts its own four bytes.
    if (!r.U32(linkInfoSize) || linkInfoSize < 4 || !r.Skip(linkInfoSize - 4)) return false;
  }
  const bool unicode = flags & IsUnicode;
  ShellLinkStrings strings;
  const std::pair<uint32_t, std::string*> fields[] = {
      {HasName, &strings.description},       {HasRelativePath, &strings.relativePath},
      {HasWorkingDir, &strings.workingDir},  {HasArguments, &strings.arguments},
      {HasIconLocation, &strings.iconLocation},
  };
  for (const auto& [bit, target] : fields)
    if ((flags & bit) && !ReadStringData(r, unicode, *target)) return false;
  out = std::move(strings);
  return true;
}

bool IsShortcutFile(const std::string& path) {
  return LowerSuffix(path, 4) == ".lnk" || LowerSuffix(path, 8) == ".desktop";
}

std::string ParseDesktopEntryPath(std::string_view bytes) {
  GKeyFile* file = g_key_file_new();
  std::string result;
  if (g_key_file_load_from_data(file, bytes.data(), bytes.size(), G_KEY_FILE_NONE, nullptr)) {
    if (gchar* value = g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_PATH, nullptr)) {
      result = value;
      g_free(value);
    }
  }
  g_key_file_free(file);
  return result;
}

std::string ReadShortcutWorkDir(const std::string& path) {
  std::string bytes;
  if (!ReadRegularFile(path, bytes, kMaxShortcutBytes)) return {};
  if (LowerSuffix(path, 8) == ".desktop") return ParseDesktopEntryPath(bytes);
  ShellLinkStrings strings;
  if (!ParseShellLink(bytes, strings)) return {};
  return strings.workingDir;
}

}  // namespace Shell
