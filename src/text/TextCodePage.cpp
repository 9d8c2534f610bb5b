#include "text/TextCodePage.h"

#include <QList>
#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>


#include "platform/codepage/CodePage.h"

namespace TextCodePage {

int CodePageFromCharSet(int charSet) {
  switch (charSet) {
    case 128: return CodePage::CP_SJIS;
    case 129: return CodePage::CP_KOREAN;
    case 134: return CodePage::CP_GBK;
    case 136: return CodePage::CP_BIG5;
    default: return CodePage::CP_LATIN1;
  }
}

int CharSetFromCodePage(int codePage) {
  switch (codePage) {
    case CodePage::CP_SJIS: return 128;
    case CodePage::CP_KOREAN: return 129;
    case CodePage::CP_GBK: return 134;
    case CodePage::CP_BIG5: return 136;
    case CodePage::CP_LATIN1: return 0;
    default: return -1;
  }
}

size_t NextCharStart(std::string_view line, size_t pos, int codePage) {
  if (pos >= line.size()) return line.size();
  return pos + CodePage::CharLength(line, pos, codePage);
}

bool IsDoubleByteCodePage(int codePage) {
  return codePage == CodePage::CP_SJIS || codePage == CodePage::CP_KOREAN || codePage == CodePage::CP_GBK ||
         codePage == CodePage::CP_BIG5 || codePage == CodePage::CP_EUCJP;
}

namespace {

// A byte that starts a two-byte character when another byte follows it.
bool IsLeadByte(unsigned char c, int codePage) {
  const char pair[2] = {static_cast<char>(c), '\x40'};
  return CodePage::CharLength(std::string_view(pair, 2), 0, codePage) == 2;
}

constexpr char32_t REPLACEMENT = 0xFFFD;

}  // namespace

// One code page's characters, decoded once through the code-page layer.
struct DecodeTable {
  std::array<char32_t, 256> single{};                   // characters of one byte
  std::vector<std::array<char32_t, 256>> pairs;        // [lead - 0x80][trail], double-byte pages
  std::array<bool, 256> lead{};
};

namespace {

// Decodes each entry of a list separated by '\n' (which the code pages keep as it is); an
// entry that does not come out as exactly one character is not a character. Should the
// converter swallow a separator, each entry is converted on its own.
std::vector<char32_t> DecodeEach(const std::vector<std::string>& entries, int codePage) {
  std::string joined;
  for (const std::string& e : entries) joined += e + '\n';
  const QList<uint> ucs = QString::fromStdString(CodePage::ToUtf8(joined, codePage)).toUcs4();
  if (static_cast<size_t>(std::count(ucs.begin(), ucs.end(), uint('\n'))) != entries.size()) {
    if (entries.size() == 1) return {REPLACEMENT};
    std::vector<char32_t> out;
    for (const std::string& e : entries) out.push_back(DecodeEach({e}, codePage)[0]);
    return out;
  }
  std::vector<char32_t> out;
  out.reserve(entries.size());
  std::vector<uint> entry;
  for (uint u : ucs) {
    if (u == '\n') {
      out.push_back(entry.size() == 1 && entry[0] != REPLACEMENT ? entry[0] : REPLACEMENT);
      entry.clear();
    } else {
      entry.push_back(u);
    }
  }
  return out;
}

std::unique_ptr<DecodeTable> BuildTable(int codePage) {
  auto table = std::make_unique<DecodeTable>();
  for (int b = 0; b < 0x80; ++b) table->single[static_cast<size_t>(b)] = static_cast<char32_t>(b);
  std::vector<std::string> entries;
  for (int b = 0x80; b < 0x100; ++b) {
    table->lead[static_cast<size_t>(b)] = IsLeadByte(static_cast<unsigned char>(b), codePage);
    entries.emplace_back(1, static_cast<char>(b));
  }
  const std::vector<char32_t> singles = DecodeEach(entries, codePage);
  for (int b = 0x80; b < 0x100; ++b)
    table->single[static_cast<size_t>(b)] = table->lead[static_cast<size_t>(b)] ? REPLACEMENT : singles[static_cast<size_t>(b - 0x80)];
  if (!IsDoubleByteCodePage(codePage)) return table;

  // Trail bytes of every double-byte code page lie in 0x40..0xFE; one lead byte at a time.
  table->pairs.assign(0x80, {});
  for (int l = 0x80; l < 0x100; ++l) {
    auto& row = table->pairs[static_cast<size_t>(l - 0x80)];
    row.fill(REPLACEMENT);
    if (!table->lead[static_cast<size_t>(l)]) continue;
    entries.clear();
    for (int t = 0x40; t < 0xFF; ++t) entries.push_back({static_cast<char>(l), static_cast<char>(t)});
    const std::vector<char32_t> pairs = DecodeEach(entries, codePage);
    for (int t = 0x40; t < 0xFF; ++t) row[static_cast<size_t>(t)] = pairs[static_cast<size_t>(t - 0x40)];
  }
  return table;
}

const DecodeTable& TableFor(int codePage) {
  static std::mutex mutex;
  static std::vector<std::pair<int, std::unique_ptr<DecodeTable>>> tables;
  std::lock_guard<std::mutex> lock(mutex);
  for (auto& [cp, table] : tables)
    if (cp == codePage) return *table;
  tables.emplace_back(codePage, BuildTable(codePage));
  return *tables.back().second;
}

void Append(QString& out, char32_t c) {
  if (c < 0x10000) {
    out.append(QChar(static_cast<char16_t>(c)));
  } else {
    const char32_t v = c - 0x10000;
    out.append(QChar(static_cast<char16_t>(0xD800 + (v >> 10))));
    out.append(QChar(static_cast<char16_t>(0xDC00 + (v & 0x3FF))));
  }
}

char32_t DecodeUtf8Sequence(const unsigned char* s, size_t len) {
  switch (len) {
    case 2: return ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu);
    case 3: return ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
    case 4: return ((s[0] & 0x07u) << 18) | ((s[1] & 0x3Fu) << 12) | ((s[2] & 0x3Fu) << 6) | (s[3] & 0x3Fu);
    default: return s[0] < 0x80 ? s[0] : REPLACEMENT;
  }
}

}  // namespace

size_t PrevCharStart(std::string_view line, size_t pos, int codePage) {
  if (pos == 0) return 0;
  if (pos > line.size()) pos = line.size();
  // EUC-JP's three-byte characters defeat the lead-byte count: walk from the start.
  if (!IsDoubleByteCodePage(codePage) || codePage == CodePage::CP_EUCJP) return CodePage::PrevCharStart(line, pos, codePage);
  if (pos == 1) return 0;
  // The byte before a run of lead bytes ends a character; pair the run up from there.
  const DecodeTable& table = TableFor(codePage);
  size_t leads = 0;
  size_t j = pos - 1;
  while (j > 0 && table.lead[static_cast<unsigned char>(line[j - 1])]) {
    ++leads;
    --j;
  }
  return leads % 2 == 1 ? pos - 2 : pos - 1;
}

CCharReader::CCharReader(int codePage) : m_nCodePage(codePage) {
  if (codePage != CodePage::CP_UTF8) m_pTable = &TableFor(codePage);
}

char32_t CCharReader::At(std::string_view bytes, size_t i, size_t& next) const {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  const unsigned char c = s[i];
  next = i + 1;
  if (c < 0x80) return c;
  if (!m_pTable) {
    const size_t len = CodePage::CharLength(bytes, i, m_nCodePage);
    next = i + len;
    return DecodeUtf8Sequence(s + i, len);
  }
  if (m_nCodePage == CodePage::CP_EUCJP && c == 0x8F && i + 2 < n) {
    // A three-byte character (JIS X 0212), rare enough to convert on its own.
    const QList<uint> ucs = CodePage::ToQString(bytes.substr(i, 3), m_nCodePage).toUcs4();
    next = i + 3;
    return ucs.size() == 1 ? static_cast<char32_t>(ucs[0]) : REPLACEMENT;
  }
  if (m_pTable->lead[c] && !m_pTable->pairs.empty()) {
    if (i + 1 >= n) return REPLACEMENT;
    next = i + 2;
    return m_pTable->pairs[c - 0x80u][s[i + 1]];
  }
  return m_pTable->single[c];
}

QString Decode(std::string_view bytes, int codePage) {
  QString out;
  out.reserve(static_cast<qsizetype>(bytes.size()));
  const CCharReader reader(codePage);
  for (size_t i = 0, next = 0; i < bytes.size(); i = next) Append(out, reader.At(bytes, i, next));
  return out;
}

}  // namespace TextCodePage
