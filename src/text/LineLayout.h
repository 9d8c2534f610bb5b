#pragma once
// Horizontal layout of text lines: tab stops from the line's own origin, widths of
// prefixes, the column nearest to an x, and the pieces to draw.
//
// A line is laid out as a row of runs: a tab on its own, or up to RUN_BYTES bytes of text
// without a tab (cut at a character boundary). Every run is measured and drawn as a whole
// at the x its predecessors give it, so what is measured is what is drawn. The x of each
// run start is kept for the lines looked at, so a very long line is measured once and each
// later question costs one run.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

// The pixel distance of tab stops: tabSize average characters (8 when the setting is not
// positive), at most CLineLayout::MAX_TAB_WIDTH, however large the setting.
int TabStopWidth(int tabSize, int charWidth);

class CLineLayout {
public:
  // Width in pixels of a piece of text without tabs.
  using Measure = std::function<int(const QString&)>;
  // A piece to draw: its x from the line origin, its width, its text (empty for a tab).
  using RunVisitor = std::function<void(int64_t x, int width, const QString& text)>;

  static constexpr size_t RUN_BYTES = 512;
  // The widest a line is reported: far beyond any real text, so sums and products with a
  // line height stay within 64 bits.
  static constexpr int64_t MAX_WIDTH = int64_t(1) << 52;
  // The widest tab cell, in pixels.
  static constexpr int MAX_TAB_WIDTH = 1 << 20;

  CLineLayout();

  // Tab stops lie every tabWidth pixels (1 to MAX_TAB_WIDTH) from the line's origin.
  void Configure(Measure measure, int tabWidth, int codePage);
  int TabWidth() const { return m_nTabWidth; }
  int CodePage() const { return m_nCodePage; }
  // Forgets every measured line (new content, new font).
  void Clear() { m_cache.clear(); }

  // Tabbed width of the first col bytes of the line (col is clamped to the line).
  int64_t PrefixWidth(int row, std::string_view line, size_t col);
  int64_t LineWidth(int row, std::string_view line) { return PrefixWidth(row, line, line.size()); }
  // The line's width, measured up to `budget` bytes: exact for a line measured that far,
  // else extrapolated from the part measured, so a huge line costs no more than `budget`.
  int64_t EstimatedWidth(int row, std::string_view line, size_t budget);
  // The column search of the hit test: the character boundary nearest to x (line
  // coordinates); ties go to the earlier boundary.
  size_t ColumnNearest(int row, std::string_view line, int64_t x);
  // Visits the pieces of bytes [from, to) that reach into [xMin, xMax), in order. A run
  // cut by from or to is visited as the cut piece, placed where its bytes are drawn.
  void ForEachPiece(int row, std::string_view line, size_t from, size_t to, int64_t xMin, int64_t xMax,
                    const RunVisitor& visit);

private:
  struct Run {
    size_t start;    // byte offset
    int64_t x;       // x of the run's start
  };
  struct LineRuns {
    const char* data = nullptr;
    size_t size = 0;
    std::vector<Run> runs;  // runs measured so far, plus the end of the last one
    bool complete = false;
  };

  LineRuns& RunsOf(int row, std::string_view line);
  // Measures runs until the one holding byte col (or the line's end) is known.
  void ExtendToByte(LineRuns& lr, std::string_view line, size_t col);
  // Measures runs until one starts at or beyond x.
  void ExtendToX(LineRuns& lr, std::string_view line, int64_t x);
  void AppendRun(LineRuns& lr, std::string_view line);
  // Index of the run holding byte col (the last entry for the line's end).
  size_t RunIndexOfByte(const LineRuns& lr, size_t col) const;
  size_t RunEnd(std::string_view line, size_t start) const;
  int Width(std::string_view bytes) const;
  int64_t NextTabStop(int64_t x) const;

  Measure m_measure;
  int m_nTabWidth = 0;
  int m_nCodePage = 1252;
  std::unordered_map<int, LineRuns> m_cache;
};
