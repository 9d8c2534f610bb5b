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
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/TextCodePage.h"

// The pixel distance of tab stops: tabSize average characters (8 when the setting is not
// positive), at most CLineLayout::MAX_TAB_WIDTH, however large the setting.
int TabStopWidth(int tabSize, int charWidth);

class CLineLayout {
public:
  // Width in pixels of a piece of text without tabs.
  using Measure = std::function<int(const QString&)>;
  // The advance of one character in 1/64 pixel, where a row of such characters is as wide
  // as their advances add up to (rounded to a pixel); negative for a character whose
  // width needs its neighbours. A space, digit or punctuation mark (script Common) takes
  // the script of the letters before it, and with it maybe another font: `script` is
  // that script (Common for the character on its own).
  using Advance = std::function<int32_t(char32_t c, QChar::Script script)>;
  // A piece to draw: its x from the line origin, its width, its text (empty for a tab).
  using RunVisitor = std::function<void(int64_t x, int width, const QString& text)>;

  static constexpr size_t RUN_BYTES = 512;
  // Stretches of a line from this size on are measured by several threads.
  static constexpr size_t PARALLEL_BYTES = size_t(4) << 20;
  // The widest a line is reported: far beyond any real text, so sums and products with a
  // line height stay within 64 bits.
  static constexpr int64_t MAX_WIDTH = int64_t(1) << 52;
  // The widest tab cell, in pixels.
  static constexpr int MAX_TAB_WIDTH = 1 << 20;

  CLineLayout();

  // Tab stops lie every tabWidth pixels (1 to MAX_TAB_WIDTH) from the line's origin. With
  // an advance, runs of characters it knows are measured by adding up their advances, so
  // a huge line is laid out at the speed of reading it.
  void Configure(Measure measure, int tabWidth, int codePage, Advance advance = {});
  int TabWidth() const { return m_nTabWidth; }
  int CodePage() const { return m_nCodePage; }
  // Forgets every measured line (new content, new font).
  void Clear() { m_cache.clear(); }

  // Tabbed width of the first col bytes of the line (col is clamped to the line).
  int64_t PrefixWidth(int row, std::string_view line, size_t col);
  int64_t LineWidth(int row, std::string_view line) { return PrefixWidth(row, line, line.size()); }
  // The line's width, measured up to `budget` bytes and up to x = xSeen: exact (bExact)
  // for a line measured to its end, else extrapolated from the part measured, so a huge
  // line costs no more than what is asked for.
  int64_t EstimatedWidth(int row, std::string_view line, size_t budget, int64_t xSeen, bool& bExact);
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
  enum class Sum { Done, Unknown, NoAdvance };
  // The end and width of the text run at start from the characters' advances known so
  // far: Unknown when one is still to be asked for, NoAdvance when one has none.
  Sum AddUpRun(std::string_view line, size_t start, size_t& end, int64_t& width) const;
  // Asks for the advances of the characters in [start, end) not known yet.
  void LearnAdvances(std::string_view line, size_t start, size_t end);
  // The same for the characters of set bits; true when there were any.
  bool LearnAdvances(const std::vector<uint64_t>& bits);
  // Sets the bits (one per character below U+10000) of the characters in [start, end)
  // whose advances are not known yet.
  void NoteUnknown(std::string_view line, size_t start, size_t end, std::vector<uint64_t>& bits) const;
  // The width of the text run at start, added up or else measured, and its end.
  int64_t RunWidth(std::string_view line, size_t start, size_t& end);
  // Where a run from start ends at the latest: the next multiple of RUN_BYTES.
  static size_t RunLimit(std::string_view line, size_t start);
  // The first run start at or after the multiple of RUN_BYTES at or before `at`; only for
  // code pages whose character starts show in the bytes themselves.
  size_t RunStartFrom(std::string_view line, size_t at) const;
  // Measures the runs from the last one known to byte `to` (at least) by several threads,
  // where the code page lets a line be cut anywhere and advances are known.
  void MeasureSideBySide(LineRuns& lr, std::string_view line, size_t to);
  int Width(std::string_view bytes) const;
  int64_t NextTabStop(int64_t x) const;

  // An entry of the advances: the advance in its low bits, the class of its script above.
  static constexpr int32_t UNKNOWN = INT32_MIN;  // an advance not asked for yet
  static constexpr int32_t ADVANCE_BITS = (1 << 24) - 1;
  static constexpr int CLASS_SHIFT = 24;
  // Script classes: Latin, Common (which takes the script before it), then the other
  // scripts in the order they were met.
  static constexpr int LATIN_CLASS = 0, COMMON_CLASS = 1, MAX_CLASSES = 16;
  // The entry of a character: its advance and script class, or -1 without an advance.
  // Keeps the advances of every Common character known in every script met.
  int32_t AdvanceEntry(char32_t c);
  // The advance of Common character c (entry e) in a run of script class k; -1 for none.
  int32_t CommonAdvance(int k, char32_t c, int32_t e) const {
    return k <= COMMON_CLASS ? (e & ADVANCE_BITS) : m_commonIn[static_cast<size_t>(k)][c];
  }

  Measure m_measure;
  Advance m_advance;
  std::vector<int32_t> m_advances;  // by character below U+10000, once asked for
  std::vector<QChar::Script> m_classScripts;     // the script of each class
  std::vector<std::vector<int32_t>> m_commonIn;  // [class][c]: a Common character's advance in it
  std::vector<char32_t> m_commonChars;           // the Common characters learnt
  std::unique_ptr<TextCodePage::CCharReader> m_pReader;
  int m_nTabWidth = 0;
  int m_nCodePage = 1252;
  std::unordered_map<int, LineRuns> m_cache;
};
