#include "platform/codepage/Encoding.h"

#include <uchardet.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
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

// The code point at byte i, moving i past it; an unpaired surrogate and an odd last byte
// are U+FFFD.
inline uint32_t NextCodePoint(const unsigned char* s, size_t& i, size_t n, bool bigEndian) {
  if (i + 1 >= n) {
    i = n;
    return 0xFFFD;
  }
  const uint32_t u = Unit(s, i, bigEndian);
  i += 2;
  if (IsHigh(u) && i + 1 < n) {
    const uint32_t low = Unit(s, i, bigEndian);
    if (IsLow(low)) {
      i += 2;
      return 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  return IsHigh(u) || IsLow(u) ? 0xFFFD : u;
}

inline size_t Utf8Length(uint32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

inline unsigned char* PutUtf8(uint32_t c, unsigned char* o) {
  if (c < 0x80) {
    *o++ = static_cast<unsigned char>(c);
  } else if (c < 0x800) {
    *o++ = static_cast<unsigned char>(0xC0 | (c >> 6));
    *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *o++ = static_cast<unsigned char>(0xE0 | (c >> 12));
    *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
  } else {
    *o++ = static_cast<unsigned char>(0xF0 | (c >> 18));
    *o++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
    *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
  }
  return o;
}

size_t Utf16ToUtf8Plain(const unsigned char* s, size_t n, bool bigEndian, unsigned char* out) {
  unsigned char* o = out;
  for (size_t i = 0; i < n;) o = PutUtf8(NextCodePoint(s, i, n, bigEndian), o);
  return static_cast<size_t>(o - out);
}

#if defined(__SSE2__)
// Eight units in the processor's order.
inline __m128i LoadUnits(const unsigned char* s, bool bigEndian) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  return bigEndian ? _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)) : v;
}

// For each pattern of ASCII units among eight units of at most two UTF-8 bytes (bit j for
// unit j), the bytes to keep of the units' lead and trail bytes, and how many.
struct TwoByteTable {
  alignas(16) unsigned char shuffle[256][16];
  unsigned char length[256];
  TwoByteTable() {
    for (int mask = 0; mask < 256; ++mask) {
      int k = 0;
      for (int j = 0; j < 8; ++j) {
        shuffle[mask][k++] = static_cast<unsigned char>(2 * j);
        if (!(mask & (1 << j))) shuffle[mask][k++] = static_cast<unsigned char>(2 * j + 1);
      }
      length[mask] = static_cast<unsigned char>(k);
      while (k < 16) shuffle[mask][k++] = 0x80;
    }
  }
};

// Sixteen ASCII units at a time, eight of one- and two-byte characters at a time through a
// shuffle, other eight one by one. Vector stores write 16 bytes, so they are used only
// while at least 32 units are left: their output is longer than what a store spills.
__attribute__((target("ssse3"))) size_t Utf16ToUtf8Ssse3(const unsigned char* s, size_t n, bool bigEndian,
                                                         unsigned char* out) {
  static const TwoByteTable table;
  const __m128i notAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i notTwoByte = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i zero = _mm_setzero_si128();
  unsigned char* o = out;
  size_t i = 0;
  while (i + 64 <= n) {
    const __m128i v = LoadUnits(s + i, bigEndian);
    const __m128i w = LoadUnits(s + i + 16, bigEndian);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(v, w), notAscii), zero)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, w));
      o += 16;
      i += 32;
      continue;
    }
    const __m128i high = _mm_and_si128(v, notTwoByte);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, zero)) == 0xFFFF) {
      const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, notAscii), zero);
      const int mask = _mm_movemask_epi8(_mm_packs_epi16(ascii, zero));
      const __m128i lead = _mm_or_si128(_mm_srli_epi16(v, 6), _mm_set1_epi16(0xC0));
      const __m128i trail = _mm_slli_epi16(_mm_or_si128(_mm_and_si128(v, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80)), 8);
      const __m128i units = _mm_or_si128(_mm_or_si128(_mm_and_si128(ascii, v), _mm_andnot_si128(ascii, lead)), trail);
      const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(table.shuffle[mask]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(units, shuffle));
      o += table.length[mask];
      i += 16;
      continue;
    }
    // Three-byte characters, or a surrogate that may pair with the unit after the eight:
    // one by one to the end of them.
    const size_t end = i + 16;
    while (i < end) o = PutUtf8(NextCodePoint(s, i, n, bigEndian), o);
  }
  while (i < n) o = PutUtf8(NextCodePoint(s, i, n, bigEndian), o);
  return static_cast<size_t>(o - out);
}
#endif

using ConvertFunction = size_t (*)(const unsigned char*, size_t, bool, unsigned char*);

ConvertFunction ChooseConvertFunction() {
#if defined(__SSE2__)
  if (CpuHasSsse3()) return Utf16ToUtf8Ssse3;
#endif
  return Utf16ToUtf8Plain;
}

}  // namespace

bool CpuHasSsse3() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3");
}

size_t Utf16ToUtf8Length(const char* p, size_t n, bool bigEndian) {
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  size_t length = 0;
  size_t i = 0;
#if defined(__SSE2__)
  // Each unit is three bytes, less one below 0x800 and one more below 0x80; a surrogate
  // counts two, but an unpaired one three, so eight units with a surrogate go one by one.
  const __m128i notAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i notTwoByte = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
  const __m128i zero = _mm_setzero_si128();
  constexpr size_t ROUNDS = 8192;  // eight units per round; the 16-bit sums cannot overflow
  while (i + 16 <= n) {
    __m128i fewer = zero;  // minus the bytes below three per unit
    size_t rounds = 0;
    bool paired = false;
    for (; rounds < ROUNDS && i + 16 <= n; ++rounds, i += 16) {
      const __m128i v = LoadUnits(s + i, bigEndian);
      const __m128i high = _mm_and_si128(v, notTwoByte);
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, surrogate)) != 0) {
        paired = true;
        break;
      }
      fewer = _mm_add_epi16(fewer, _mm_add_epi16(_mm_cmpeq_epi16(_mm_and_si128(v, notAscii), zero),
                                                 _mm_cmpeq_epi16(high, zero)));
    }
    alignas(16) int32_t sums[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), _mm_madd_epi16(fewer, _mm_set1_epi16(1)));
    length += 24 * rounds;
    length -= static_cast<size_t>(-(static_cast<int64_t>(sums[0]) + sums[1] + sums[2] + sums[3]));
    if (paired)
      for (const size_t end = i + 16; i < end;) length += Utf8Length(NextCodePoint(s, i, n, bigEndian));
  }
#endif
  while (i < n) length += Utf8Length(NextCodePoint(s, i, n, bigEndian));
  return length;
}

size_t Utf16ToUtf8(const char* p, size_t n, bool bigEndian, char* out) {
  static const ConvertFunction function = ChooseConvertFunction();
  return function(reinterpret_cast<const unsigned char*>(p), n, bigEndian, reinterpret_cast<unsigned char*>(out));
}

size_t Utf16CutNear(const char* p, size_t n, size_t at, bool bigEndian) {
  at = std::min(at & ~size_t(1), n & ~size_t(1));
  // A low surrogate belongs with the unit before it.
  if (at >= 2 && at + 1 < n && IsLow(Unit(reinterpret_cast<const unsigned char*>(p), at, bigEndian))) at += 2;
  return std::min(at, n);
}

}  // namespace CodePage
