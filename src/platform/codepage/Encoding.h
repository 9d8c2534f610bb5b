#pragma once
// Text encodings: the ones a text can be shown in, their IANA names, and finding out which
// one a text is in (byte-order mark, UTF-8, a statistical detector, the locale's legacy
// code page). Also the conversion of UTF-16 text to UTF-8, which the text view shows.

#include <cstddef>
#include <string>
#include <vector>

namespace CodePage {

struct EncodingInfo {
  int nCodePage;
  const char* pszIana;   // the IANA name
  const char* pszLabel;  // the menu text
};

// Every encoding a text can be shown in, in menu order.
const std::vector<EncodingInfo>& TextEncodings();
// The IANA name of a code page ("" for one not in the list).
std::string IanaName(int codePage);
// The code page of an IANA or converter name (any case), 0 when unknown.
int CodePageFromName(const std::string& name);

// The encoding a byte-order mark at the start of p names (0 for none) and its length.
int CodePageFromBom(const char* p, size_t n, size_t& bomLength);
// The statistical detector's guess over the first bytes of a text that is not UTF-8;
// 0 when it has none or names an encoding not in the list.
int DetectCodePage(const char* p, size_t n);
// The legacy code page of the locale: 932 under a Japanese locale, else 1252.
int LocaleLegacyCodePage();

// Whether the processor has SSSE3, which the vector roads of the text code use.
bool CpuHasSsse3();

// UTF-16 to UTF-8. `n` counts bytes; an odd last byte and unpaired surrogates become U+FFFD.
// The UTF-8 length of UTF-16 bytes.
size_t Utf16ToUtf8Length(const char* p, size_t n, bool bigEndian);
// Writes the UTF-8 of UTF-16 bytes to out (room for Utf16ToUtf8Length); returns its length.
size_t Utf16ToUtf8(const char* p, size_t n, bool bigEndian, char* out);
// A place to cut UTF-16 bytes near `at` (even, never inside a surrogate pair).
size_t Utf16CutNear(const char* p, size_t n, size_t at, bool bigEndian);

}  // namespace CodePage
