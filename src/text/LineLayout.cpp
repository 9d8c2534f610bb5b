#include "text/LineLayout.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <thread>

#include "platform/codepage/CodePage.h"
#include "text/TextBuffer.h"
#include "text/TextCodePage.h"

namespace {
constexpr size_t MAX_CACHED_LINES = 512;
}

int TabStopWidth(int tabSize, int charWidth) {
  const int64_t width = int64_t(tabSize > 0 ? tabSize : 8) * std::max(charWidth, 1);
  return static_cast<int>(std::min<int64_t>(width, CLineLayout::MAX_TAB_WIDTH));
}

CLineLayout::CLineLayout() = default;

void CLineLayout::Configure(Measure measure, int tabWidth, int codePage, Advance advance) {
  m_measure = std::move(measure);
  m_advance = std::move(advance);
  m_advances.clear();
  m_classScripts = {QChar::Script_Latin, QChar::Script_Common};
  m_commonIn.assign(2, {});
  m_commonChars.clear();
  if (m_advance) {
    // Plain ASCII is known from the start, so that most runs are added up without asking.
    m_advances.assign(0x10000, UNKNOWN);
    for (char32_t c = 0; c < 0x80; ++c) m_advances[c] = c == '\t' ? -1 : AdvanceEntry(c);
  }
  m_pReader = std::make_unique<TextCodePage::CCharReader>(codePage);
  m_nTabWidth = std::clamp(tabWidth, 1, MAX_TAB_WIDTH);
  m_nCodePage = codePage;
  m_cache.clear();
}

CLineLayout::Sum CLineLayout::AddUpRun(std::string_view line, size_t start, size_t& end, int64_t& width) const {
  if (m_advances.empty()) return Sum::NoAdvance;
  const auto* s = reinterpret_cast<const unsigned char*>(line.data());
  const int32_t* advances = m_advances.data();
  // The character at i and the start of the next; false at a tab (which ends the run) or
  // a character beyond the table.
  auto step = [&](size_t i, char32_t& c, size_t& next) {
    c = s[i];
    next = i + 1;
    if (c >= 0x80) {
      c = m_pReader->At(line, i, next);
      // Runs end where the caret steps, whatever the decoder made of the bytes.
      if (m_nCodePage != CodePage::CP_UTF8) next = TextCodePage::NextCharStart(line, i, m_nCodePage);
    }
    return c != '\t' && c < 0x10000;
  };
  // The same run as RunEnd cuts: up to a tab, or the character reaching the next multiple
  // of RUN_BYTES.
  const size_t limit = RunLimit(line, start);
  int64_t sum = 0;
  int64_t leading = 0;  // Common characters before the first letter, on their own
  int current = -1;     // the class of the last letter, -1 before the first
  size_t i = start;
  while (i < limit) {
    char32_t c;
    size_t next;
    if (!step(i, c, next)) {
      if (c == '\t') break;
      return Sum::NoAdvance;
    }
    const int32_t entry = advances[c];
    if (entry < 0) return entry == UNKNOWN ? Sum::Unknown : Sum::NoAdvance;
    const int k = entry >> CLASS_SHIFT;
    if (k == COMMON_CLASS) {
      if (current < 0) {
        leading += entry & ADVANCE_BITS;
      } else {
        const int32_t advance = CommonAdvance(current, c, entry);
        if (advance < 0) return Sum::NoAdvance;
        sum += advance;
      }
    } else {
      if (current < 0 && k > COMMON_CLASS && i > start) {
        // What came before the first letter takes its script.
        leading = 0;
        char32_t d;
        size_t after;
        for (size_t j = start; j < i; j = after) {
          step(j, d, after);
          const int32_t advance = CommonAdvance(k, d, advances[d]);
          if (advance < 0) return Sum::NoAdvance;
          leading += advance;
        }
      }
      current = k;
      sum += entry & ADVANCE_BITS;
    }
    i = next;
  }
  end = i;
  width = (sum + leading + 32) >> 6;
  return Sum::Done;
}

int32_t CLineLayout::AdvanceEntry(char32_t c) {
  const int32_t advance = m_advance(c, QChar::Script_Common);
  if (advance < 0 || advance > ADVANCE_BITS) return -1;
  const QChar::Script script = QChar::script(c);
  if (script == QChar::Script_Latin) return advance;
  if (script == QChar::Script_Inherited) return -1;
  if (script == QChar::Script_Common) {
    m_commonChars.push_back(c);
    for (size_t k = COMMON_CLASS + 1; k < m_classScripts.size(); ++k) m_commonIn[k][c] = m_advance(c, m_classScripts[k]);
    return advance | (COMMON_CLASS << CLASS_SHIFT);
  }
  auto it = std::find(m_classScripts.begin(), m_classScripts.end(), script);
  if (it == m_classScripts.end()) {
    if (m_classScripts.size() >= MAX_CLASSES) return -1;
    // A script met for the first time: the Common characters known, in it.
    m_classScripts.push_back(script);
    std::vector<int32_t>& in = m_commonIn.emplace_back(0x10000, -1);
    for (char32_t common : m_commonChars) in[common] = m_advance(common, script);
    it = m_classScripts.end() - 1;
  }
  return advance | (static_cast<int32_t>(it - m_classScripts.begin()) << CLASS_SHIFT);
}

void CLineLayout::LearnAdvances(std::string_view line, size_t start, size_t end) {
  std::vector<uint64_t> bits;
  NoteUnknown(line, start, end, bits);
  LearnAdvances(bits);
}

bool CLineLayout::LearnAdvances(const std::vector<uint64_t>& bits) {
  bool learnt = false;
  for (size_t w = 0; w < bits.size(); ++w) {
    for (uint64_t b = bits[w]; b != 0; b &= b - 1) {
      const char32_t c = static_cast<char32_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(b)));
      if (m_advances[c] == UNKNOWN) m_advances[c] = AdvanceEntry(c);
      learnt = true;
    }
  }
  return learnt;
}

void CLineLayout::NoteUnknown(std::string_view line, size_t start, size_t end, std::vector<uint64_t>& bits) const {
  for (size_t i = start; i < end;) {
    size_t next = i + 1;
    const char32_t c = m_pReader->At(line, i, next);
    if (c < 0x10000 && m_advances[c] == UNKNOWN) {
      if (bits.empty()) bits.assign(0x10000 / 64, 0);
      bits[c / 64] |= uint64_t(1) << (c % 64);
    }
    i = std::max(next, TextCodePage::NextCharStart(line, i, m_nCodePage));
  }
}

size_t CLineLayout::RunLimit(std::string_view line, size_t start) {
  return std::min(line.size(), (start / RUN_BYTES + 1) * RUN_BYTES);
}

int CLineLayout::Width(std::string_view bytes) const {
  if (bytes.empty() || !m_measure) return 0;
  return m_measure(TextCodePage::Decode(bytes, m_nCodePage));
}

int64_t CLineLayout::NextTabStop(int64_t x) const {
  // Tab stops are multiples of the tab width from the origin; x is never negative here.
  return (x / m_nTabWidth + 1) * m_nTabWidth;
}

size_t CLineLayout::RunEnd(std::string_view line, size_t start) const {
  if (line[start] == '\t') return start + 1;
  const size_t limit = RunLimit(line, start);
  size_t i = start;
  while (i < limit) {
    const size_t next = TextCodePage::NextCharStart(line, i, m_nCodePage);
    if (next == i + 1 && line[i] == '\t') break;
    i = next;
  }
  return i;
}

CLineLayout::LineRuns& CLineLayout::RunsOf(int row, std::string_view line) {
  auto it = m_cache.find(row);
  if (it == m_cache.end()) {
    if (m_cache.size() >= MAX_CACHED_LINES) m_cache.clear();
    it = m_cache.emplace(row, LineRuns{}).first;
  }
  LineRuns& lr = it->second;
  if (lr.runs.empty() || lr.data != line.data() || lr.size != line.size()) {
    lr.data = line.data();
    lr.size = line.size();
    lr.runs.assign(1, Run{0, 0});
    lr.complete = line.empty();
  }
  return lr;
}

CLineLayout::Run CLineLayout::NextRun(std::string_view line, const Run& run) {
  if (line[run.start] == '\t') return Run{run.start + 1, NextTabStop(run.x)};
  size_t end;
  const int64_t width = RunWidth(line, run.start, end);
  return Run{end, run.x + width};
}

void CLineLayout::AppendRun(LineRuns& lr, std::string_view line) {
  Run run = lr.runs.back();
  const size_t block = run.start / RUN_BYTES;
  do run = NextRun(line, run);
  while (run.start < line.size() && run.start / RUN_BYTES == block);
  lr.runs.push_back(run);
  lr.complete = run.start >= line.size();
}

void CLineLayout::BlockRuns(const LineRuns& lr, std::string_view line, size_t k, std::vector<Run>& out) {
  out.assign(1, lr.runs[k]);
  if (k + 1 >= lr.runs.size()) return;
  const size_t end = lr.runs[k + 1].start;
  while (out.back().start < end) out.push_back(NextRun(line, out.back()));
  // The kept start is where the walk must land; its x is the one measured first.
  out.back() = lr.runs[k + 1];
}

int64_t CLineLayout::RunWidth(std::string_view line, size_t start, size_t& end) {
  int64_t width = 0;
  Sum sum = AddUpRun(line, start, end, width);
  if (sum == Sum::Unknown) {
    LearnAdvances(line, start, RunEnd(line, start));
    sum = AddUpRun(line, start, end, width);
  }
  if (sum == Sum::Done) return width;
  end = RunEnd(line, start);
  return Width(line.substr(start, end - start));
}

void CLineLayout::ExtendToByte(LineRuns& lr, std::string_view line, size_t col) {
  if (!lr.complete && col > lr.runs.back().start + PARALLEL_BYTES) MeasureSideBySide(lr, line, col);
  while (!lr.complete && lr.runs.back().start <= col) AppendRun(lr, line);
}

void CLineLayout::ExtendToX(LineRuns& lr, std::string_view line, int64_t x) {
  while (!lr.complete && lr.runs.back().x <= x) {
    const Run last = lr.runs.back();
    if (line.size() - last.start <= PARALLEL_BYTES) {
      AppendRun(lr, line);
      continue;
    }
    // Far ahead on a huge line: side by side up to twice the bytes the width so far
    // suggests for x.
    const double perByte = last.start > 0 && last.x > 0 ? double(last.x) / double(last.start) : 1.0;
    const double guess = double(last.start) + 2.0 * double(x - last.x) / perByte;
    const size_t to = guess >= double(line.size()) ? line.size() : static_cast<size_t>(guess);
    MeasureSideBySide(lr, line, std::max(to, last.start + PARALLEL_BYTES));
    if (lr.runs.back().start == last.start) AppendRun(lr, line);  // none could be measured so
  }
}

size_t CLineLayout::RunStartFrom(std::string_view line, size_t at) const {
  // A run ends at the first character start at or after each multiple of RUN_BYTES, so
  // that start begins one, whatever came before; a UTF-8 character starts at most three
  // bytes back.
  at = at / RUN_BYTES * RUN_BYTES;
  if (at >= line.size()) return line.size();
  if (m_nCodePage != CodePage::CP_UTF8) return at;
  for (size_t back = 1; back <= 3 && back <= at; ++back) {
    const size_t lead = at - back;
    if (static_cast<unsigned char>(line[lead]) >= 0xC0) {
      const size_t next = lead + CodePage::CharLength(line, lead, m_nCodePage);
      return next > at ? next : at;
    }
  }
  return at;
}

void CLineLayout::MeasureSideBySide(LineRuns& lr, std::string_view line, size_t to) {
  while (!lr.complete && lr.runs.back().start < to) {
    const size_t from = lr.runs.back().start;
    MeasureRound(lr, line, std::min(to, from + SIDE_BY_SIDE_BYTES));
    if (lr.runs.back().start == from) return;  // nothing could be measured so
  }
}

void CLineLayout::MeasureRound(LineRuns& lr, std::string_view line, size_t to) {
  // Only where a character's start shows in the bytes around it, and with advances.
  if (m_advances.empty() || TextCodePage::IsDoubleByteCodePage(m_nCodePage)) return;
  to = std::min(to, line.size());
  const size_t from = lr.runs.back().start;
  if (to <= from) return;
  const size_t parts = std::max<size_t>(1, std::min<size_t>(8, std::thread::hardware_concurrency()));
  std::vector<size_t> cuts{from};
  for (size_t k = 1; k < parts; ++k) {
    const size_t cut = RunStartFrom(line, from + (to - from) / parts * k);
    if (cut > cuts.back() && cut < to) cuts.push_back(cut);
  }
  cuts.push_back(RunStartFrom(line, (to + RUN_BYTES - 1) / RUN_BYTES * RUN_BYTES));
  // Each part: its runs' ends and widths; a tab's width is its stop, found below. A part
  // is far shorter than 4 GiB and a run of RUN_BYTES far narrower than 2^31 pixels, so a
  // piece takes 8 bytes: a line of tabs hands back as little as it can.
  struct Piece {
    uint32_t end;   // from the part's start
    int32_t width;  // TAB_RUN for a tab, UNKNOWN_RUN for a run measured below
  };
  static_assert(SIDE_BY_SIDE_BYTES < (size_t(1) << 32));
  constexpr int32_t TAB_RUN = -1, UNKNOWN_RUN = -2;
  std::vector<std::vector<Piece>> pieces(cuts.size() - 1);
  // The characters met whose advances are still to be asked for, a bit each.
  std::vector<std::vector<uint64_t>> unknown(pieces.size());
  auto addUp = [&](size_t k) {
    std::vector<Piece>& out = pieces[k];
    out.clear();
    out.reserve((cuts[k + 1] - cuts[k]) / RUN_BYTES + 16);
    for (size_t start = cuts[k]; start < cuts[k + 1];) {
      size_t end = start + 1;
      int64_t width = TAB_RUN;
      Sum sum = Sum::Done;
      if (line[start] != '\t' && (sum = AddUpRun(line, start, end, width)) != Sum::Done) {
        end = RunEnd(line, start);
        width = UNKNOWN_RUN;
        if (sum == Sum::Unknown) NoteUnknown(line, start, end, unknown[k]);
      }
      out.push_back(Piece{static_cast<uint32_t>(end - cuts[k]), static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX))});
      start = end;
    }
  };
  RunInParallel(pieces.size(), addUp);
  // Characters new to the layout: asked for here, then the parts added up again.
  bool learnt = false;
  for (const std::vector<uint64_t>& bits : unknown) learnt = LearnAdvances(bits) || learnt;
  if (learnt) RunInParallel(pieces.size(), addUp);
  lr.runs.reserve(lr.runs.size() + (to - from) / RUN_BYTES + 16);
  Run last = lr.runs.back();
  for (size_t k = 0; k < pieces.size(); ++k) {
    for (const Piece& piece : pieces[k]) {
      const size_t end = cuts[k] + piece.end;
      int64_t x;
      if (piece.width == TAB_RUN) {
        x = NextTabStop(last.x);
      } else if (piece.width == UNKNOWN_RUN) {
        size_t measured = end;
        x = last.x + RunWidth(line, last.start, measured);
      } else {
        x = last.x + piece.width;
      }
      const bool newBlock = end / RUN_BYTES != lr.runs.back().start / RUN_BYTES;
      last = Run{end, x};
      if (newBlock || end >= line.size()) lr.runs.push_back(last);
    }
    // What the threads handed back goes as soon as it is taken.
    std::vector<Piece>().swap(pieces[k]);
  }
  if (lr.runs.back().start != last.start) lr.runs.push_back(last);
  lr.complete = lr.runs.back().start >= line.size();
}

size_t CLineLayout::RunIndexOfByte(const LineRuns& lr, size_t col) const {
  const auto it = std::upper_bound(lr.runs.begin(), lr.runs.end(), col,
                                   [](size_t c, const Run& r) { return c < r.start; });
  return static_cast<size_t>(it - lr.runs.begin()) - 1;
}

int64_t CLineLayout::PrefixWidth(int row, std::string_view line, size_t col) {
  col = std::min(col, line.size());
  if (col == 0) return 0;
  LineRuns& lr = RunsOf(row, line);
  ExtendToByte(lr, line, col);
  // From the kept start before col to the run holding it.
  Run run = lr.runs[RunIndexOfByte(lr, col)];
  while (run.start != col) {
    const Run next = NextRun(line, run);
    if (next.start > col) break;
    run = next;
  }
  if (run.start == col) return run.x;
  return run.x + Width(line.substr(run.start, col - run.start));
}

int64_t CLineLayout::EstimatedWidth(int row, std::string_view line, size_t budget, int64_t xSeen, bool& bExact) {
  bExact = true;
  if (line.empty()) return 0;
  LineRuns& lr = RunsOf(row, line);
  ExtendToByte(lr, line, std::min(budget, line.size()));
  ExtendToX(lr, line, xSeen);
  const Run& last = lr.runs.back();
  bExact = lr.complete;
  if (lr.complete || last.start == 0) return last.x;
  // Saturated far below the limit of the type, so sums with it stay exact.
  const double estimate = static_cast<double>(last.x) * static_cast<double>(line.size()) / static_cast<double>(last.start);
  return estimate < double(MAX_WIDTH) ? static_cast<int64_t>(estimate) : MAX_WIDTH;
}

size_t CLineLayout::ColumnNearest(int row, std::string_view line, int64_t x) {
  if (line.empty()) return 0;
  LineRuns& lr = RunsOf(row, line);
  ExtendToX(lr, line, x);
  // The run holding the first boundary whose prefix is wider than x, found among the
  // runs of the block that holds it.
  const auto kept = std::upper_bound(lr.runs.begin(), lr.runs.end(), x, [](int64_t v, const Run& r) { return v < r.x; });
  std::vector<Run> block;
  if (kept != lr.runs.begin() && kept != lr.runs.end())
    BlockRuns(lr, line, static_cast<size_t>(kept - lr.runs.begin()) - 1, block);
  const auto it = block.empty() ? block.end()
                                : std::upper_bound(block.begin(), block.end(), x, [](int64_t v, const Run& r) { return v < r.x; });
  size_t b;
  if (kept == lr.runs.end()) {
    b = line.size();
  } else if (kept == lr.runs.begin()) {
    // x lies left of the origin: the first character already passes it.
    b = TextCodePage::NextCharStart(line, 0, m_nCodePage);
  } else {
    const Run& run = *(it - 1);
    const Run& next = *it;
    if (line[run.start] == '\t') {
      b = next.start;
    } else {
      std::vector<size_t> bounds;
      for (size_t i = run.start; i < next.start;) {
        i = TextCodePage::NextCharStart(line, i, m_nCodePage);
        bounds.push_back(i);
      }
      // Prefix widths grow with the prefix: search for the first one beyond x.
      size_t lo = 0, hi = bounds.size() - 1;
      while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int64_t w = bounds[mid] == next.start ? next.x : run.x + Width(line.substr(run.start, bounds[mid] - run.start));
        if (w > x) hi = mid;
        else lo = mid + 1;
      }
      b = bounds[lo];
    }
  }
  const size_t a = TextCodePage::PrevCharStart(line, b, m_nCodePage);
  const int64_t wb = PrefixWidth(row, line, b);
  const int64_t wa = PrefixWidth(row, line, a);
  return std::abs(wb - x) < std::abs(wa - x) ? b : a;
}

void CLineLayout::ForEachPiece(int row, std::string_view line, size_t from, size_t to, int64_t xMin, int64_t xMax,
                               const RunVisitor& visit) {
  to = std::min(to, line.size());
  if (from >= to) return;
  LineRuns& lr = RunsOf(row, line);
  ExtendToByte(lr, line, from);
  size_t first = RunIndexOfByte(lr, from);
  if (xMin > lr.runs[first].x) {
    // The runs left of the window are skipped by their x, not walked.
    ExtendToX(lr, line, xMin);
    const auto it = std::upper_bound(lr.runs.begin(), lr.runs.end(), xMin, [](int64_t v, const Run& r) { return v < r.x; });
    first = std::max(first, static_cast<size_t>(it - lr.runs.begin()) - 1);
  }
  std::vector<Run> block;
  for (size_t k = first; k < lr.runs.size(); ++k) {
    if (k + 1 == lr.runs.size()) {
      if (lr.complete) break;
      AppendRun(lr, line);
    }
    if (lr.runs[k].start >= to || lr.runs[k].x >= xMax) break;
    BlockRuns(lr, line, k, block);
    for (size_t j = 0; j + 1 < block.size(); ++j) {
      const Run run = block[j];
      const Run next = block[j + 1];
      if (run.start >= to || run.x >= xMax) return;
      const size_t s = std::max<size_t>(run.start, from);
      const size_t e = std::min<size_t>(next.start, to);
      if (s >= e) continue;
      const bool tab = line[run.start] == '\t';
      const int64_t x0 = s == run.start ? run.x : run.x + Width(line.substr(run.start, s - run.start));
      const int64_t x1 = e == next.start ? next.x : run.x + Width(line.substr(run.start, e - run.start));
      if (x0 >= xMax) return;
      if (x1 <= xMin) continue;
      visit(x0, static_cast<int>(x1 - x0), tab ? QString() : TextCodePage::Decode(line.substr(s, e - s), m_nCodePage));
    }
  }
}
