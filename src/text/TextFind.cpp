#include "text/TextFind.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "text/TextCodePage.h"

namespace {

// Bytes searched between two looks at the cancel flag.
constexpr size_t WINDOW = 4 << 20;

unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

bool IsWordByte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

bool IsDoubleBytePage(int codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 51932;
}

class CFinder {
public:
  CFinder(const CTextLines& lines, const FindQuery& query) : m_lines(lines), m_query(query) {
    const auto* n = reinterpret_cast<const unsigned char*>(query.strNeedle.data());
    m_needle.assign(n, n + query.strNeedle.size());
    if (!query.bMatchCase)
      for (unsigned char& c : m_needle) c = Fold(c);
  }

  // The first acceptable match starting in [from, to) (reading up to to + needle - 1).
  std::optional<size_t> First(size_t from, size_t to) const {
    const size_t n = m_lines.TextSize();
    const size_t len = m_needle.size();
    if (len == 0 || from >= to || from + len > n) return std::nullopt;
    const auto* base = reinterpret_cast<const unsigned char*>(m_lines.Base());
    const auto* end = base + std::min(n, to + len - 1);
    const auto* at = base + from;
    while (at + len <= end) {
      const auto* hit = m_query.bMatchCase
                            ? std::search(at, end, std::boyer_moore_horspool_searcher(m_needle.begin(), m_needle.end()))
                            : std::search(at, end,
                                          std::boyer_moore_horspool_searcher(m_needle.begin(), m_needle.end(), FoldHash{},
                                                                             FoldEqual{}));
      if (hit == end) return std::nullopt;
      const size_t offset = static_cast<size_t>(hit - base);
      if (Acceptable(offset)) return offset;
      at = hit + 1;
    }
    return std::nullopt;
  }

  // The last acceptable match starting in [from, to).
  std::optional<size_t> Last(size_t from, size_t to) const {
    std::optional<size_t> last;
    for (std::optional<size_t> m = First(from, to); m; m = First(*m + 1, to)) last = m;
    return last;
  }

  size_t Length() const { return m_needle.size(); }

private:
  struct FoldHash {
    size_t operator()(unsigned char c) const { return Fold(c); }
  };
  struct FoldEqual {
    bool operator()(unsigned char a, unsigned char b) const { return Fold(a) == Fold(b); }
  };

  bool Acceptable(size_t offset) const {
    const size_t line = m_lines.LineOfOffset(offset);
    const size_t start = m_lines.Start(line);
    const std::string_view text = m_lines[line];
    const size_t col = offset - start;
    if (col + m_needle.size() > text.size()) return false;  // reaches into a line end
    if (IsDoubleBytePage(m_query.nCodePage)) {
      // Only on character boundaries: the bytes of one character never match half of it.
      size_t i = 0;
      while (i < col) i = TextCodePage::NextCharStart(text, i, m_query.nCodePage);
      if (i != col) return false;
      size_t j = col;
      while (j < col + m_needle.size()) j = TextCodePage::NextCharStart(text, j, m_query.nCodePage);
      if (j != col + m_needle.size()) return false;
    }
    if (m_query.bWholeWord) {
      const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
      if (col > 0 && IsWordByte(byte(col - 1)) && IsWordByte(byte(col))) return false;
      const size_t e = col + m_needle.size();
      if (e < text.size() && IsWordByte(byte(e)) && IsWordByte(byte(e - 1))) return false;
    }
    return true;
  }

  const CTextLines& m_lines;
  const FindQuery& m_query;
  std::vector<unsigned char> m_needle;
};

}  // namespace

FindMatch FindText(const CTextLines& lines, const FindQuery& query, size_t from, bool bForward,
                   const std::atomic<bool>& cancel, std::atomic<int>* progress) {
  FindMatch result;
  const size_t n = lines.TextSize();
  const CFinder finder(lines, query);
  if (lines.empty() || finder.Length() == 0 || finder.Length() > n) return result;
  from = std::min(from, n);
  size_t searched = 0;
  auto report = [&](size_t bytes) {
    searched += bytes;
    if (progress) progress->store(static_cast<int>(std::min<size_t>(1000, searched * 1000 / std::max<size_t>(n, 1))));
  };
  auto found = [&](size_t offset, bool wrapped) {
    result.bFound = true;
    result.bWrapped = wrapped;
    result.nLine = lines.LineOfOffset(offset);
    result.nCol = offset - lines.Start(result.nLine);
    result.nLength = finder.Length();
    return result;
  };
  if (bForward) {
    // From the offset to the end, then from the start up to it.
    const std::pair<size_t, size_t> legs[2] = {{from, n}, {0, from}};
    for (int leg = 0; leg < 2; ++leg)
      for (size_t at = legs[leg].first; at < legs[leg].second; at += WINDOW) {
        if (cancel.load()) return FindMatch{};
        const size_t to = std::min(legs[leg].second, at + WINDOW);
        if (const auto m = finder.First(at, to)) return found(*m, leg == 1);
        report(to - at);
      }
  } else {
    // Matches ending at or before the offset, nearest first, then back from the end.
    const size_t len = finder.Length();
    const size_t limit = from >= len ? from - len + 1 : 0;
    const std::pair<size_t, size_t> legs[2] = {{0, limit}, {limit, n}};
    for (int leg = 0; leg < 2; ++leg)
      for (size_t to = legs[leg].second; to > legs[leg].first;) {
        if (cancel.load()) return FindMatch{};
        const size_t at = to - std::min(to - legs[leg].first, WINDOW);
        if (const auto m = finder.Last(at, to)) return found(*m, leg == 1);
        report(to - at);
        to = at;
      }
  }
  if (progress) progress->store(1000);
  return result;
}
