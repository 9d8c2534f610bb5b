#include "text/LineLayout.h"

#include <algorithm>
#include <cstdlib>

#include "text/TextCodePage.h"

namespace {
constexpr size_t MAX_CACHED_LINES = 512;
}

int TabStopWidth(int tabSize, int charWidth) {
  const int64_t width = int64_t(tabSize > 0 ? tabSize : 8) * std::max(charWidth, 1);
  return static_cast<int>(std::min<int64_t>(width, CLineLayout::MAX_TAB_WIDTH));
}

CLineLayout::CLineLayout() = default;

void CLineLayout::Configure(Measure measure, int tabWidth, int codePage) {
  m_measure = std::move(measure);
  m_nTabWidth = std::clamp(tabWidth, 1, MAX_TAB_WIDTH);
  m_nCodePage = codePage;
  m_cache.clear();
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
  const size_t limit = start + RUN_BYTES;
  size_t i = start;
  while (i < line.size() && i < limit) {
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

void CLineLayout::AppendRun(LineRuns& lr, std::string_view line) {
  const Run last = lr.runs.back();
  const size_t start = last.start;
  const size_t end = RunEnd(line, start);
  const int64_t x = line[start] == '\t' ? NextTabStop(last.x) : last.x + Width(line.substr(start, end - start));
  lr.runs.push_back(Run{end, x});
  lr.complete = end >= line.size();
}

void CLineLayout::ExtendToByte(LineRuns& lr, std::string_view line, size_t col) {
  while (!lr.complete && lr.runs.back().start <= col) AppendRun(lr, line);
}

void CLineLayout::ExtendToX(LineRuns& lr, std::string_view line, int64_t x) {
  while (!lr.complete && lr.runs.back().x <= x) AppendRun(lr, line);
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
  const Run& run = lr.runs[RunIndexOfByte(lr, col)];
  if (run.start == col) return run.x;
  return run.x + Width(line.substr(run.start, col - run.start));
}

int64_t CLineLayout::EstimatedWidth(int row, std::string_view line, size_t budget) {
  if (line.empty()) return 0;
  LineRuns& lr = RunsOf(row, line);
  ExtendToByte(lr, line, std::min(budget, line.size()));
  const Run& last = lr.runs.back();
  if (lr.complete || last.start == 0) return last.x;
  // Saturated far below the limit of the type, so sums with it stay exact.
  const double estimate = static_cast<double>(last.x) * static_cast<double>(line.size()) / static_cast<double>(last.start);
  return estimate < double(MAX_WIDTH) ? static_cast<int64_t>(estimate) : MAX_WIDTH;
}

size_t CLineLayout::ColumnNearest(int row, std::string_view line, int64_t x) {
  if (line.empty()) return 0;
  LineRuns& lr = RunsOf(row, line);
  ExtendToX(lr, line, x);
  // The run holding the first boundary whose prefix is wider than x.
  const auto it = std::upper_bound(lr.runs.begin(), lr.runs.end(), x, [](int64_t v, const Run& r) { return v < r.x; });
  size_t b;
  if (it == lr.runs.end()) {
    b = line.size();
  } else if (it == lr.runs.begin()) {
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
  for (size_t k = RunIndexOfByte(lr, from); k < lr.runs.size(); ++k) {
    if (k + 1 == lr.runs.size()) {
      if (lr.complete) break;
      AppendRun(lr, line);
    }
    const Run run = lr.runs[k];
    const Run next = lr.runs[k + 1];
    if (run.start >= to || run.x >= xMax) break;
    const size_t s = std::max<size_t>(run.start, from);
    const size_t e = std::min<size_t>(next.start, to);
    if (s >= e) continue;
    const bool tab = line[run.start] == '\t';
    const int64_t x0 = s == run.start ? run.x : run.x + Width(line.substr(run.start, s - run.start));
    const int64_t x1 = e == next.start ? next.x : run.x + Width(line.substr(run.start, e - run.start));
    if (x0 >= xMax) break;
    if (x1 <= xMin) continue;
    visit(x0, static_cast<int>(x1 - x0), tab ? QString() : TextCodePage::Decode(line.substr(s, e - s), m_nCodePage));
  }
}
