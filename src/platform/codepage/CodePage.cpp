#include "platform/codepage/CodePage.h"

#include <iconv.h>
#include <langinfo.h>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace CodePage {

namespace {

std::string LocaleCharset() {
  static std::once_flag once;
  static std::string charset;
  std::call_once(once, [] {
    // The program may not have called setlocale yet; ask the environment's locale.
    const char* prev = std::setlocale(LC_CTYPE, nullptr);
    std::string saved = prev ? prev : "C";
    std::setlocale(LC_CTYPE, "");
    const char* cs = nl_langinfo(CODESET);
    charset = cs ? cs : "UTF-8";
    std::setlocale(LC_CTYPE, saved.c_str());
  });
  return charset;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool IsDbcsLead(unsigned char c, int codePage) {
  switch (codePage) {
    case CP_SJIS: return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    case CP_KOREAN:
    case CP_GBK:
    case CP_BIG5: return c >= 0x81 && c <= 0xFE;
    default: return false;
  }
}

size_t Utf8SequenceLength(std::string_view s, size_t pos) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(pos);
  size_t need = 0;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) need = 1;
  else if (c >= 0xE0 && c <= 0xEF) need = 2;
  else if (c >= 0xF0 && c <= 0xF4) need = 3;
  else return 1;
  if (pos + need >= s.size()) return 1;
  for (size_t i = 1; i <= need; ++i)
    if ((b(pos + i) & 0xC0) != 0x80) return 1;
  // Reject overlong and surrogate forms the way a strict decoder does.
  if (c == 0xE0 && b(pos + 1) < 0xA0) return 1;
  if (c == 0xED && b(pos + 1) > 0x9F) return 1;
  if (c == 0xF0 && b(pos + 1) < 0x90) return 1;
  if (c == 0xF4 && b(pos + 1) > 0x8F) return 1;
  return need + 1;
}

}  // namespace

const char* IconvName(int codePage) {
  switch (codePage) {
    case CP_SJIS: return "CP932";
    case CP_KOREAN: return "CP949";
    case CP_GBK: return "CP936";
    case CP_BIG5: return "CP950";
    case CP_LATIN1: return "CP1252";
    case CP_CYRILLIC: return "CP1251";
    case CP_UTF8: return "UTF-8";
    case CP_UTF16LE: return "UTF-16LE";
    case CP_UTF16BE: return "UTF-16BE";
    case CP_EUCJP: return "EUC-JP";
    case CP_ISO8859_1: return "ISO-8859-1";
    case CP_ISO8859_15: return "ISO-8859-15";
    case CP_KOI8R: return "KOI8-R";
    default: return nullptr;
  }
}

int SystemCodePage() {
  static const int cp = [] {
    const std::string cs = Upper(LocaleCharset());
    if (cs == "UTF-8" || cs == "UTF8") return CP_UTF8;
    if (cs == "SHIFT_JIS" || cs == "SJIS" || cs == "CP932" || cs == "SHIFT-JIS") return CP_SJIS;
    if (cs == "EUC-KR" || cs == "CP949") return CP_KOREAN;
    if (cs == "GBK" || cs == "GB2312" || cs == "CP936" || cs == "GB18030") return CP_GBK;
    if (cs == "BIG5" || cs == "BIG5-HKSCS" || cs == "CP950") return CP_BIG5;
    if (cs == "ANSI_X3.4-1968") return CP_UTF8;  // the C locale: treat names as UTF-8
    return CP_LATIN1;
  }();
  return cp;
}

bool IsJapaneseLocale() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return std::strncmp(v, "ja", 2) == 0;
  }
  return false;
}

size_t CharLength(std::string_view s, size_t pos, int codePage) {
  if (pos >= s.size()) return 0;
  if (codePage == CP_UTF8) return Utf8SequenceLength(s, pos);
  if (codePage == CP_EUCJP) {
    // EUC-JP: SS2 and the two-byte rows take two bytes, SS3 three.
    const unsigned char c = static_cast<unsigned char>(s[pos]);
    const size_t need = c == 0x8F ? 3 : (c == 0x8E || (c >= 0xA1 && c <= 0xFE)) ? 2 : 1;
    return pos + need <= s.size() ? need : 1;
  }
  if (IsDbcsLead(static_cast<unsigned char>(s[pos]), codePage) && pos + 1 < s.size()) return 2;
  return 1;
}

size_t PrevCharStart(std::string_view s, size_t pos, int codePage) {
  if (pos == 0) return 0;
  if (codePage == CP_UTF8) {
    // Step back over continuation bytes, then check that the sequence really spans pos.
    size_t start = pos - 1;
    size_t steps = 0;
    while (start > 0 && steps < 3 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
      --start;
      ++steps;
    }
    if (start + Utf8SequenceLength(s, start) == pos) return start;
    return pos - 1;
  }
  // Double-byte code pages cannot be walked backwards reliably: walk from the start.
  size_t i = 0, prev = 0;
  while (i < pos) {
    prev = i;
    i += CharLength(s, i, codePage);
  }
  return prev;
}

size_t FindLastChar(std::string_view s, char ch, int codePage) {
  if (codePage == CP_UTF8 || codePage == CP_LATIN1) {
    // ASCII bytes never occur inside a UTF-8 sequence.
    const size_t p = s.rfind(ch);
    return p == std::string_view::npos ? std::string::npos : p;
  }
  size_t found = std::string::npos;
  for (size_t i = 0; i < s.size(); i += CharLength(s, i, codePage))
    if (s[i] == ch) found = i;
  return found;
}

std::string ToLowerMB(std::string_view s, int codePage) {
  std::string out(s);
  for (size_t i = 0; i < out.size();) {
    const size_t n = CharLength(out, i, codePage);
    if (n == 1 && out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
    i += n;
  }
  return out;
}

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = Utf8SequenceLength(s, i);
    if (n == 1 && static_cast<unsigned char>(s[i]) >= 0x80) return false;
    i += n;
  }
  return true;
}

namespace {

// Converts with iconv, replacing every byte the source code page rejects by U+FFFD.
std::string IconvConvert(std::string_view in, const char* from, const char* to, std::string_view replacement) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  out.reserve(in.size() * 3 / 2 + 8);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buf[4096];
  while (srcLeft > 0) {
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buf, static_cast<size_t>(dst - buf));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: skip one bad byte.
      out.append(replacement);
      ++src;
      --srcLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string ToUtf8(std::string_view s, int codePage) {
  if (codePage == CP_UTF8) {
    if (IsValidUtf8(s)) return std::string(s);
    std::string out;
    for (size_t i = 0; i < s.size();) {
      const size_t n = Utf8SequenceLength(s, i);
      if (n == 1 && static_cast<unsigned char>(s[i]) >= 0x80) out += "\xEF\xBF\xBD";
      else out.append(s.substr(i, n));
      i += n;
    }
    return out;
  }
  const char* name = IconvName(codePage);
  if (!name) return ToUtf8(s, CP_UTF8);
  return IconvConvert(s, name, "UTF-8", "\xEF\xBF\xBD");
}

std::string FromUtf8(std::string_view utf8, int codePage) {
  if (codePage == CP_UTF8) return std::string(utf8);
  const char* name = IconvName(codePage);
  if (!name) return std::string(utf8);
  return IconvConvert(utf8, "UTF-8", name, "?");
}

std::u16string ToWide(std::string_view s, int codePage) {
  const QString q = ToQString(s, codePage);
  return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<size_t>(q.size()));
}

QString ToQString(std::string_view s, int codePage) {
  const std::string utf8 = ToUtf8(s, codePage);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string FromQString(const QString& s, int codePage) {
  const QByteArray utf8 = s.toUtf8();
  return FromUtf8(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), codePage);
}

}  // namespace CodePage
