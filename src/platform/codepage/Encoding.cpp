#include "platform/codepage/Encoding.h"

#include <uchardet.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/codepage/CodePage.h"

namespace CodePage {

const std::vector<EncodingInfo>& TextEncodings() {
  static const std::vector<EncodingInfo> list = {
      {CP_UTF8, "UTF-8", "UTF-8"},
      {CP_UTF16LE, "UTF-16LE", "UTF-16 (little endian)"},
      {CP_UTF16BE, "UTF-16BE", "UTF-16 (big endian)"},
      {CP_SJIS, "Shift_JIS", "Japanese (Shift-JIS)"},
      {CP_EUCJP, "EUC-JP", "Japanese (EUC-JP)"},
      {CP_LATIN1, "windows-1252", "Western (windows-1252)"},
      {CP_ISO8859_1, "ISO-8859-1", "Western (ISO-8859-1)"},
      {CP_ISO8859_15, "ISO-8859-15", "Western (ISO-8859-15)"},
      {CP_GBK, "GBK", "Chinese Simplified (GBK)"},
      {CP_BIG5, "Big5", "Chinese Traditional (Big5)"},
      {CP_KOREAN, "EUC-KR", "Korean (EUC-KR)"},
      {CP_KOI8R, "KOI8-R", "Cyrillic (KOI8-R)"},
      {CP_CYRILLIC, "windows-1251", "Cyrillic (windows-1251)"},
  };
  return list;
}

std::string IanaName(int codePage) {
  for (const EncodingInfo& e : TextEncodings())
    if (e.nCodePage == codePage) return e.pszIana;
  return "";
}

int CodePageFromName(const std::string& name) {
  std::string upper;
  for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const EncodingInfo& e : TextEncodings()) {
    std::string iana;
    for (const char* c = e.pszIana; *c; ++c) iana += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    if (upper == iana) return e.nCodePage;
  }
  // The detector's and the converter's other names for the same tables.
  struct Alias {
    const char* name;
    int codePage;
  } aliases[] = {
      {"ASCII", CP_UTF8},        {"UTF-16", CP_UTF16LE},   {"SJIS", CP_SJIS},        {"CP932", CP_SJIS},
      {"WINDOWS-31J", CP_SJIS},  {"CP1252", CP_LATIN1},    {"CP936", CP_GBK},        {"GB2312", CP_GBK},
      {"GB18030", CP_GBK},       {"EUC-CN", CP_GBK},       {"CP950", CP_BIG5},       {"BIG5-HKSCS", CP_BIG5},
      {"CP949", CP_KOREAN},      {"UHC", CP_KOREAN},       {"ISO-8859-1", CP_ISO8859_1},
      {"CP1251", CP_CYRILLIC},   {"IBM866", 0},
  };
  for (const Alias& a : aliases)
    if (upper == a.name) return a.codePage;
  return 0;
}

int CodePageFromBom(const char* p, size_t n, size_t& bomLength) {
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  bomLength = 0;
  if (n >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) {
    bomLength = 3;
    return CP_UTF8;
  }
  if (n >= 2 && s[0] == 0xFF && s[1] == 0xFE) {
    bomLength = 2;
    return CP_UTF16LE;
  }
  if (n >= 2 && s[0] == 0xFE && s[1] == 0xFF) {
    bomLength = 2;
    return CP_UTF16BE;
  }
  return 0;
}

int DetectCodePage(const char* p, size_t n) {
  uchardet_t detector = uchardet_new();
  if (!detector) return 0;
  int codePage = 0;
  if (uchardet_handle_data(detector, p, n) == 0) {
    uchardet_data_end(detector);
    const char* name = uchardet_get_charset(detector);
    if (name && *name) codePage = CodePageFromName(name);
    // Text labelled Latin-1 is read as its superset, as browsers do.
    if (codePage == CP_ISO8859_1) codePage = CP_LATIN1;
  }
  uchardet_delete(detector);
  return codePage;
}

int LocaleLegacyCodePage() { return IsJapaneseLocale() ? CP_SJIS : CP_LATIN1; }

namespace {

inline uint32_t Unit(const unsigned char* s, size_t i, bool bigEndian) {
  return bigEndian ? (uint32_t(s[i]) << 8) | s[i + 1] : (uint32_t(s[i + 1]) << 8) | s[i];
}

inline bool IsHigh(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLow(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The number of bytes from i on that start a run of ASCII units, eight units at a time; with
// out, the run's bytes are written there too.
inline size_t AsciiRun(const unsigned char* s, size_t i, size_t n, bool bigEndian, unsigned char* out) {
  size_t start = i;
#if defined(__SSE2__)
  const __m128i notAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
  while (i + 16 <= n) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if (bigEndian) v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, notAscii), _mm_setzero_si128())) != 0xFFFF) break;
    if (out) _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (i - start) / 2), _mm_packus_epi16(v, v));
    i += 16;
  }
#endif
  return i - start;
}

// Walks the code points of UTF-16 bytes; visit(codePoint) for each, and ascii(offset, bytes)
// for runs of ASCII units taken at once.
template <class Visit, class Ascii>
void ForEachCodePoint(const char* p, size_t n, bool bigEndian, Visit&& visit, Ascii&& ascii) {
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  size_t i = 0;
  while (i + 1 < n) {
    if (const size_t run = ascii(s, i)) {
      i += run;
      continue;
    }
    const uint32_t u = Unit(s, i, bigEndian);
    i += 2;
    if (IsHigh(u) && i + 1 < n && IsLow(Unit(s, i, bigEndian))) {
      visit(0x10000 + ((u - 0xD800) << 10) + (Unit(s, i, bigEndian) - 0xDC00));
      i += 2;
    } else if (IsHigh(u) || IsLow(u)) {
      visit(0xFFFD);
    } else {
      visit(u);
    }
  }
  if (i < n) visit(0xFFFD);
}

}  // namespace

size_t Utf16ToUtf8Length(const char* p, size_t n, bool bigEndian) {
  size_t length = 0;
  ForEachCodePoint(
      p, n, bigEndian, [&](uint32_t c) { length += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; },
      [&](const unsigned char* s, size_t i) {
        const size_t run = AsciiRun(s, i, n, bigEndian, nullptr);
        length += run / 2;
        return run;
      });
  return length;
}

size_t Utf16ToUtf8(const char* p, size_t n, bool bigEndian, char* out) {
  auto* o = reinterpret_cast<unsigned char*>(out);
  size_t k = 0;
  auto ascii = [&](const unsigned char* s, size_t i) {
    const size_t run = AsciiRun(s, i, n, bigEndian, o + k);
    k += run / 2;
    return run;
  };
  ForEachCodePoint(p, n, bigEndian, [&](uint32_t c) {
    if (c < 0x80) {
      o[k++] = static_cast<unsigned char>(c);
    } else if (c < 0x800) {
      o[k++] = static_cast<unsigned char>(0xC0 | (c >> 6));
      o[k++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      o[k++] = static_cast<unsigned char>(0xE0 | (c >> 12));
      o[k++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      o[k++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else {
      o[k++] = static_cast<unsigned char>(0xF0 | (c >> 18));
      o[k++] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
      o[k++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      o[k++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
  }, ascii);
  return k;
}

size_t Utf16CutNear(const char* p, size_t n, size_t at, bool bigEndian) {
  at = std::min(at & ~size_t(1), n & ~size_t(1));
  // A low surrogate belongs with the unit before it.
  if (at >= 2 && at + 1 < n && IsLow(Unit(reinterpret_cast<const unsigned char*>(p), at, bigEndian))) at += 2;
  return std::min(at, n);
}

}  // namespace CodePage
