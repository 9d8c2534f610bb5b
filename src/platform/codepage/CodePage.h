#pragma once
// The system code page and the multi-byte-aware string steps every path search uses.
//
// Strings throughout the program are 8-bit byte strings in the system code page, which on
// this platform is the locale's character set (UTF-8 on any current desktop). File names
// are kept as the bytes the file system gave us, so a name that is not valid in the code
// page still opens; only its display is lossy.

#include <QString>
#include <string>
#include <string_view>

namespace CodePage {

constexpr int CP_UTF8 = 65001;
constexpr int CP_SJIS = 932;
constexpr int CP_KOREAN = 949;
constexpr int CP_GBK = 936;
constexpr int CP_BIG5 = 950;
constexpr int CP_LATIN1 = 1252;
constexpr int CP_CYRILLIC = 1251;
constexpr int CP_UTF16LE = 1200;
constexpr int CP_UTF16BE = 1201;
constexpr int CP_EUCJP = 51932;
constexpr int CP_ISO8859_1 = 28591;
constexpr int CP_ISO8859_15 = 28605;
constexpr int CP_KOI8R = 20866;

// The converter's name of a code page, nullptr for one it does not know.
const char* IconvName(int codePage);

// The code page of the locale's character set (CP_UTF8 for UTF-8 locales).
int SystemCodePage();
// True when the locale's language is Japanese.
bool IsJapaneseLocale();

// Number of bytes of the character that starts at s[pos] in the code page (at least 1,
// never past the end). Invalid sequences count as one byte.
size_t CharLength(std::string_view s, size_t pos, int codePage);
// Start of the character that ends just before pos (pos > 0).
size_t PrevCharStart(std::string_view s, size_t pos, int codePage);

// Last occurrence of an ASCII character that is a whole character (never a trail byte).
size_t FindLastChar(std::string_view s, char ch, int codePage = SystemCodePage());
// Lower-cases single-byte ASCII letters only; multi-byte characters stay intact.
std::string ToLowerMB(std::string_view s, int codePage = SystemCodePage());

// True when the bytes are valid UTF-8.
bool IsValidUtf8(std::string_view s);

// Conversions. Invalid bytes become U+FFFD; each call returns its own result, so any
// thread may call them.
std::u16string ToWide(std::string_view s, int codePage = SystemCodePage());
std::string ToUtf8(std::string_view s, int codePage);
std::string FromUtf8(std::string_view utf8, int codePage);
QString ToQString(std::string_view s, int codePage = SystemCodePage());
std::string FromQString(const QString& s, int codePage = SystemCodePage());

// A file name as bytes for display in the user interface, and back.
inline QString PathToQString(const std::string& path) { return ToQString(path); }

}  // namespace CodePage
