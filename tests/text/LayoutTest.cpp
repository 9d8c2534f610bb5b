// Line layout (tab stops, prefix widths, the column nearest to an x, pieces to draw) and
// the code-page steps and display text it relies on.

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's run-time (its header is not installed with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <climits>

#include <string>
#include <vector>

#include "platform/codepage/CodePage.h"
#include "text/LineLayout.h"
#include "text/TextCodePage.h"
#include "FixedWidth.h"

namespace {

CLineLayout MakeLayout(int tab, int codePage) {
  CLineLayout layout;
  layout.Configure(FixedWidth, tab, codePage);
  return layout;
}

TEST(LineLayout, TabsStopAtMultiplesFromTheLineOrigin) {
  CLineLayout layout = MakeLayout(40, CodePage::CP_LATIN1);
  struct Case {
    std::string line;
    size_t col;
    int width;
  } cases[] = {
      {"\tx", 1, 40},       {"\tx", 2, 50},     {"abc\tx", 4, 40}, {"abcd\tx", 5, 80},  // a full cell moves to the next stop
      {"a\t\tb", 3, 80},    {"a\t\tb", 4, 90},  {"abc", 0, 0},     {"abc", 99, 30},  // clamped to the line
  };
  int row = 0;
  for (const Case& c : cases) EXPECT_EQ(layout.PrefixWidth(row++, c.line, c.col), c.width) << c.line << " " << c.col;
}

TEST(LineLayout, ColumnNearestPicksTheCloserBoundaryTiesEarlier) {
  CLineLayout layout = MakeLayout(40, CodePage::CP_LATIN1);
  const std::string line = "ab\tc";  // boundaries at x 0, 10, 20, 40, 50
  struct Case {
    int x;
    size_t col;
  } cases[] = {
      {-30, 0}, {0, 0}, {4, 0}, {5, 0}, {6, 1}, {14, 1}, {16, 2}, {29, 2}, {30, 2}, {31, 3}, {44, 3}, {46, 4}, {500, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(layout.ColumnNearest(0, line, c.x), c.col) << "x " << c.x;
  EXPECT_EQ(layout.ColumnNearest(1, "", 25), 0u);
}

TEST(LineLayout, DoubleByteCharactersAreSteppedWhole) {
  CLineLayout layout = MakeLayout(40, CodePage::CP_SJIS);
  const std::string line = "a\x82\xA0" "b";  // a, one double-byte character, b
  EXPECT_EQ(layout.PrefixWidth(0, line, 1), 10);
  EXPECT_EQ(layout.PrefixWidth(0, line, 3), 30);
  EXPECT_EQ(layout.PrefixWidth(0, line, 4), 40);
  for (int x : {18, 22, 29}) EXPECT_NE(layout.ColumnNearest(0, line, x), 2u) << x;
}

TEST(LineLayout, PiecesCoverExactlyTheMeasuredCells) {
  CLineLayout layout = MakeLayout(40, CodePage::CP_LATIN1);
  const std::string line = "ab\tcd";
  struct Piece {
    int x, width;
    QString text;
    bool operator==(const Piece&) const = default;
  };
  std::vector<Piece> pieces;
  auto collect = [&](int x, int w, const QString& t) { pieces.push_back({x, w, t}); };
  layout.ForEachPiece(0, line, 0, line.size(), 0, 1000, collect);
  EXPECT_EQ(pieces, (std::vector<Piece>{{0, 20, "ab"}, {20, 20, ""}, {40, 20, "cd"}}));
  // A selection starting after the tab lies over the characters as drawn.
  pieces.clear();
  layout.ForEachPiece(0, line, 3, 5, 0, 1000, collect);
  EXPECT_EQ(pieces, (std::vector<Piece>{{40, 20, "cd"}}));
  pieces.clear();
  layout.ForEachPiece(0, line, 1, 4, 0, 1000, collect);
  EXPECT_EQ(pieces, (std::vector<Piece>{{10, 10, "b"}, {20, 20, ""}, {40, 10, "c"}}));
  // Only what reaches into the visible span.
  pieces.clear();
  layout.ForEachPiece(0, line, 0, line.size(), 41, 45, collect);
  EXPECT_EQ(pieces, (std::vector<Piece>{{40, 20, "cd"}}));
}

TEST(LineLayout, LongLinesAreMeasuredInRunsThatAddUp) {
  CLineLayout layout = MakeLayout(40, CodePage::CP_UTF8);
  std::string line;
  for (int i = 0; i < 3000; ++i) line += i % 7 == 0 ? "\xE6\x97\xA5" : "x";  // runs end inside no character
  int expected = 0;
  std::vector<int> widths{0};
  for (size_t i = 0; i < line.size();) {
    const size_t next = TextCodePage::NextCharStart(line, i, CodePage::CP_UTF8);
    expected += next - i == 3 ? 20 : 10;
    i = next;
  }
  EXPECT_EQ(layout.LineWidth(0, line), expected);
  // The same answers from a layout that measured nothing before.
  CLineLayout fresh = MakeLayout(40, CodePage::CP_UTF8);
  for (size_t col : {size_t(0), size_t(511), size_t(512), size_t(1700), line.size()})
    EXPECT_EQ(fresh.PrefixWidth(0, line, col), layout.PrefixWidth(0, line, col)) << col;
  const size_t col = layout.ColumnNearest(0, line, expected / 2);
  EXPECT_NEAR(layout.PrefixWidth(0, line, col), expected / 2, 10);
}

// FixedWidth as advances of 1/64 pixel, a tab, a control byte and U+0100 without one.
int32_t FixedAdvance(char32_t c, QChar::Script) {
  if (c == '\t' || c < 0x20 || c == 0x100) return -1;
  return 64 * FixedWidth(QString(QChar(static_cast<char16_t>(c))));
}

// A huge line laid out from added-up advances, in parts side by side where the code page
// allows, gives every answer a layout measuring each run as a whole gives: tabs and
// characters across the run edges and the parts' cuts, characters without an advance,
// whichever question comes first.
TEST(LineLayout, AddedUpHugeLinesAgreeWithMeasuredOnes) {
  struct Case {
    int codePage;
    std::string unit;  // repeated to beyond the size measured side by side
  } cases[] = {
      {CodePage::CP_UTF8, "ab\xE6\x97\xA5" "cdefg\t\xC3\xA9xyz\x01" "\xC4\x80 tail"},
      {CodePage::CP_UTF8, std::string(509, 'x') + "\xF0\x9F\x98\x80" "\xE6\x97\xA5"},  // no advance above U+FFFF
      {CodePage::CP_UTF8, "\xE6\x97\xA5\xE6\x9C\xAC\x80\xC3\xA9\xC3"},  // stray bytes
      {CodePage::CP_LATIN1, "caf\xE9 \t na\xEFve "},
      {CodePage::CP_SJIS, "a\x93\xFA\x96\x7B\tb\x82\xA0"},  // stepped from the start, one run after another
  };
  for (const Case& c : cases) {
    std::string line;
    while (line.size() < CLineLayout::PARALLEL_BYTES * 2 + 1000) line += c.unit;
    CLineLayout measured;
    measured.Configure(FixedWidth, 40, c.codePage);
    const int64_t width = measured.LineWidth(0, line);
    std::vector<size_t> cols{line.size(), line.size() - 1, line.size() / 2, 511, 512, 513,
                             CLineLayout::PARALLEL_BYTES + 7};
    for (size_t k = 1; k < 40; ++k) cols.push_back(line.size() / 40 * k + k);
    for (int first = 0; first < 3; ++first) {
      CLineLayout added;
      added.Configure(FixedWidth, 40, c.codePage, FixedAdvance);
      // What is asked first measures the line: a far column, a far x, or the whole width.
      if (first == 0) EXPECT_EQ(added.PrefixWidth(0, line, cols[1]), measured.PrefixWidth(0, line, cols[1]));
      if (first == 1) EXPECT_EQ(added.ColumnNearest(0, line, width - 15), measured.ColumnNearest(0, line, width - 15));
      EXPECT_EQ(added.LineWidth(0, line), width) << c.codePage << " " << first;
      for (size_t col : cols) ASSERT_EQ(added.PrefixWidth(0, line, col), measured.PrefixWidth(0, line, col)) << col;
      for (int64_t x : {int64_t(0), width / 3, width - 1})
        EXPECT_EQ(added.ColumnNearest(0, line, x), measured.ColumnNearest(0, line, x)) << x;
    }
  }
}

// Bytes the allocator holds for the program now.
size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;  // small blocks and mapped ones
#endif
}

// A line made of tabs keeps little once measured to its end, whichever road measures it,
// and still answers exactly: every "ab<tab>" is one 80-pixel cell.
TEST(LineLayout, ALineOfTabsKeepsLittleOnceMeasured) {
  std::string line;
  while (line.size() < CLineLayout::PARALLEL_BYTES * 3) line += "ab\t";
  const int64_t cells = int64_t(line.size() / 3);
  line += "END";
  for (bool added : {false, true}) {
    CLineLayout layout;
    layout.Configure(FixedWidth, 8 * 10, CodePage::CP_UTF8, added ? CLineLayout::Advance(FixedAdvance) : nullptr);
    const size_t before = AllocatedBytes();
    EXPECT_EQ(layout.LineWidth(0, line), cells * 80 + 30) << added;
    // One entry a tab would be 16 bytes for every 1.5 bytes of the line.
    EXPECT_LT(AllocatedBytes() - before, line.size() / 8) << added;
    EXPECT_EQ(layout.PrefixWidth(0, line, 3 * 1000001 + 1), 1000001 * 80 + 10);
    EXPECT_EQ(layout.ColumnNearest(0, line, 1000001 * 80 + 12), size_t(3 * 1000001 + 1));
    std::vector<std::pair<int64_t, QString>> pieces;
    layout.ForEachPiece(0, line, 0, line.size(), 777 * 80, 778 * 80 - 1,
                        [&](int64_t x, int, const QString& text) { pieces.emplace_back(x, text); });
    EXPECT_EQ(pieces, (std::vector<std::pair<int64_t, QString>>{{777 * 80, "ab"}, {777 * 80 + 20, QString()}}));
  }
}

// The pieces drawn in a window far out on a huge line are the ones there, not those from
// its start.
TEST(LineLayout, PiecesFarOutOnAHugeLineAreTheOnesInTheWindow) {
  std::string line;
  while (line.size() < CLineLayout::PARALLEL_BYTES + 4096) line += "0123456789";
  CLineLayout layout;
  layout.Configure(FixedWidth, 40, CodePage::CP_UTF8, FixedAdvance);
  const int64_t width = layout.LineWidth(0, line);
  ASSERT_EQ(width, int64_t(line.size()) * 10);
  std::string drawn;
  int64_t next = -1;
  layout.ForEachPiece(0, line, 0, line.size(), width - 1000, width, [&](int64_t x, int w, const QString& text) {
    if (next >= 0) EXPECT_EQ(x, next);
    next = x + w;
    drawn += text.toStdString();
  });
  EXPECT_EQ(next, width);
  ASSERT_GE(drawn.size(), 100u);
  EXPECT_EQ(drawn, line.substr(line.size() - drawn.size()));
}

TEST(LineLayout, TabStopsFollowTheSettingWithinBounds) {
  constexpr int MAX = CLineLayout::MAX_TAB_WIDTH;
  struct Case {
    int tabSize, charWidth, width;
  } cases[] = {
      {4, 7, 28}, {0, 7, 56}, {-3, 7, 56}, {4, 0, 4},                  // not set: 8 characters
      {INT_MAX, 8, MAX}, {1 << 20, 1 << 20, MAX}, {INT_MIN, 8, 64},    // damaged settings
  };
  for (const Case& c : cases) EXPECT_EQ(TabStopWidth(c.tabSize, c.charWidth), c.width) << c.tabSize << " " << c.charWidth;
}

// Widths far beyond 32 bits: a line of wide tab cells, and the estimate of a 6 GiB line of
// which only the first part is measured.
TEST(LineLayout, WidthsBeyondThirtyTwoBitsStayExact) {
  CLineLayout layout = MakeLayout(INT_MAX, CodePage::CP_LATIN1);
  EXPECT_EQ(layout.TabWidth(), CLineLayout::MAX_TAB_WIDTH);
  const std::string tabs(3000, '\t');
  const int64_t tabsWidth = int64_t(3000) * CLineLayout::MAX_TAB_WIDTH;
  EXPECT_EQ(layout.LineWidth(0, tabs + "x"), tabsWidth + 10);
  EXPECT_EQ(layout.ColumnNearest(0, tabs + "x", tabsWidth + 9), tabs.size() + 1);
  std::vector<int64_t> starts;
  layout.ForEachPiece(0, tabs + "x", 2998, 3001, tabsWidth - 5, tabsWidth + 100,
                      [&](int64_t x, int, const QString&) { starts.push_back(x); });
  EXPECT_EQ(starts, (std::vector<int64_t>{tabsWidth - CLineLayout::MAX_TAB_WIDTH, tabsWidth}));

  // Pages never touched read as zero bytes and take no memory.
  const size_t size = size_t(6) << 30;
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  const std::string_view huge(static_cast<const char*>(map), size);
  bool exact = true;
  EXPECT_EQ(layout.EstimatedWidth(1, huge, 1 << 16, 0, exact), int64_t(10) * int64_t(size));
  EXPECT_FALSE(exact);
  EXPECT_EQ(layout.PrefixWidth(1, huge, 100000), 1000000);
  ::munmap(map, size);
}

TEST(CodePageSteps, ShiftJisStepsOverDoubleByteCharacters) {
  const std::string line = "a\x82\xA0" "b";
  struct Case {
    size_t pos, next, prev;
  } cases[] = {{0, 1, 0}, {1, 3, 0}, {3, 4, 1}, {4, 4, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(TextCodePage::NextCharStart(line, c.pos, CodePage::CP_SJIS), c.next) << c.pos;
    EXPECT_EQ(TextCodePage::PrevCharStart(line, c.pos, CodePage::CP_SJIS), c.prev) << c.pos;
  }
  // Lead-byte values as trail bytes: 0x83 0x82 0x82 0xA0 is two characters.
  const std::string tricky = "\x83\x82\x82\xA0";
  EXPECT_EQ(TextCodePage::PrevCharStart(tricky, 4, CodePage::CP_SJIS), 2u);
  EXPECT_EQ(TextCodePage::PrevCharStart(tricky, 2, CodePage::CP_SJIS), 0u);
}

TEST(CodePageSteps, PreviousStepAgreesWithForwardStepping) {
  const std::string text = "x\x93\xfa\x96\x7b" "ab\x8c\xea\x82\xcc\xb1\x83\x65\x83\x4c" "c\x81";
  for (int cp : {CodePage::CP_SJIS, CodePage::CP_GBK, CodePage::CP_LATIN1, CodePage::CP_EUCJP}) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); i = TextCodePage::NextCharStart(text, i, cp)) starts.push_back(i);
    starts.push_back(text.size());
    for (size_t k = 1; k < starts.size(); ++k)
      EXPECT_EQ(TextCodePage::PrevCharStart(text, starts[k], cp), starts[k - 1]) << "cp " << cp << " at " << starts[k];
  }
}

TEST(CodePageDecode, OneDisplayCharacterPerStep) {
  struct Case {
    std::string bytes;
    int cp;
    QString text;
  } cases[] = {
      {"\x93\xfa\x96\x7b\x8c\xea", CodePage::CP_SJIS, QString::fromUtf8("日本語")},
      {"a\x82\xA0" "b", CodePage::CP_SJIS, QString::fromUtf8("a\xE3\x81\x82" "b")},
      {"\xB1", CodePage::CP_SJIS, QString::fromUtf8("\xEF\xBD\xB1")},  // half-width katakana
      {"\x81", CodePage::CP_SJIS, QString(QChar(0xFFFD))},            // a lead byte at the end
      {"\x81\x20", CodePage::CP_SJIS, QString(QChar(0xFFFD))},        // two bytes, no character
      {"caf\xE9", CodePage::CP_LATIN1, QString::fromUtf8("caf\xC3\xA9")},
      {"\x81", CodePage::CP_LATIN1, QString(QChar(0xFFFD))},
      {"caf\xC3\xA9", CodePage::CP_UTF8, QString::fromUtf8("caf\xC3\xA9")},
      {"a\xFF" "b", CodePage::CP_UTF8, QString::fromUtf8("a\xEF\xBF\xBD" "b")},
      {"\xF0\x9F\x98\x80", CodePage::CP_UTF8, QString::fromUtf8("\xF0\x9F\x98\x80")},
      {"\xB0\xA1", CodePage::CP_KOREAN, QString::fromUtf8("\xEA\xB0\x80")},
      {"\xA4\x40", CodePage::CP_BIG5, QString::fromUtf8("\xE4\xB8\x80")},
      {"\xD6\xD0", CodePage::CP_GBK, QString::fromUtf8("\xE4\xB8\xAD")},
      {"\xC6\xFC\xCB\xDC", CodePage::CP_EUCJP, QString::fromUtf8("日本")},
      {"\x8E\xB1" "a", CodePage::CP_EUCJP, QString::fromUtf8("\xEF\xBD\xB1" "a")},  // SS2: half-width
      {"\x8F\xB0\xA1" "a", CodePage::CP_EUCJP, QString::fromUtf8("丂a")},          // SS3: three bytes
      {"\xE1\xC2", CodePage::CP_KOI8R, QString::fromUtf8("Аб")},
      {"\xA4", CodePage::CP_ISO8859_15, QString::fromUtf8("€")},
      {"\xA4", CodePage::CP_ISO8859_1, QString::fromUtf8("¤")},
      {"\xC0", CodePage::CP_CYRILLIC, QString::fromUtf8("А")},
  };
  for (const Case& c : cases) EXPECT_EQ(TextCodePage::Decode(c.bytes, c.cp), c.text) << c.bytes << " in " << c.cp;
}

TEST(CodePageDecode, CharSetsMapToCodePages) {
  struct Case {
    int charSet, cp;
  } cases[] = {{128, 932}, {129, 949}, {134, 936}, {136, 950}, {0, 1252}, {1, 1252}, {238, 1252}};
  for (const Case& c : cases) EXPECT_EQ(TextCodePage::CodePageFromCharSet(c.charSet), c.cp) << c.charSet;
}

}  // namespace
