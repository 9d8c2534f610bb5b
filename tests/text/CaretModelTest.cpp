// The caret and selection model: keys, the follow rules, the hit test, Select All, Copy,
// the wheel and the incremental repaint of the highlight.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/codepage/CodePage.h"
#include "text/LineLayout.h"
#include "text/TextModel.h"
#include "FixedWidth.h"

namespace {

constexpr int H = 16;

// A model over some lines, 10 pixels a character, in a client of 200 x 160 (10 rows).
struct Text {
  std::string bytes;
  CTextLines lines;
  CLineLayout layout;
  CTextModel model{layout};

  explicit Text(std::vector<std::string> text, int codePage = CodePage::CP_LATIN1, int width = 200, int height = 160)
  {
    for (const std::string& s : text) bytes += s + "\n";
    bytes.push_back('\0');  // the spare byte
    bool nonAscii = false;
    lines.Split(bytes.data(), bytes.size() - 1, nonAscii);
    layout.Configure(FixedWidth, 40, codePage);
    model.m_nCodePage = codePage;
    model.m_nLineHeight = H;
    model.SetLines(&lines);
    Paint(width, height);
  }
  // What the paint does to the ranges.
  void Paint(int width, int height) {
    model.SetClientSize(width, height);
    model.UpdateVerticalRange();
    int64_t longest = 0;
    for (size_t i = 0; i < lines.size(); ++i) longest = std::max(longest, layout.LineWidth(static_cast<int>(i), lines[i]));
    model.m_nLongestWidth = longest;
    model.UpdateHorizontalRange();
    model.TakeEffects();
  }
  void Keys(std::initializer_list<TextKey> keys) {
    for (TextKey k : keys) model.OnKeyDown(k);
  }
  std::pair<int, int> Caret() const { return {model.m_nCaretCol, model.m_nCaretRow}; }
  std::pair<int, int> Anchor() const { return {model.m_nAnchorCol, model.m_nAnchorRow}; }
};

std::vector<std::string> Numbered(int n, const std::string& prefix = "line ") {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) v.push_back(prefix + std::to_string(i));
  return v;
}

TEST(CaretKeys, HorizontalMovesAtTheEdgesOfLines) {
  struct Case {
    int col, row;
    TextKey key;
    int expectCol, expectRow;
  } cases[] = {
      {0, 0, TextKey::Left, 0, 0},    // the start of the text stays
      {0, 5, TextKey::Left, 6, 4},    // to the end of the previous line
      {3, 2, TextKey::Left, 2, 2},
      {6, 9, TextKey::Right, 6, 9},   // the end of the text stays
      {6, 3, TextKey::Right, 0, 4},   // to the start of the next line
      {2, 3, TextKey::Right, 3, 3},
      {4, 6, TextKey::Home, 0, 6},
      {1, 6, TextKey::End, 6, 6},
      {2, 0, TextKey::Up, 2, 0},      // nothing above line 0
      {2, 9, TextKey::Down, 2, 9},    // nothing below the last line
      {2, 1, TextKey::PageUp, 2, 0},
      {2, 8, TextKey::PageDown, 2, 9},
  };
  for (const Case& c : cases) {
    Text t(Numbered(10));
    t.model.m_nCaretCol = c.col;
    t.model.m_nCaretRow = c.row;
    t.model.UpdateCaret();
    t.model.m_nRememberX = t.model.m_ptCaret.x();
    t.Keys({c.key});
    EXPECT_EQ(t.Caret(), std::make_pair(c.expectCol, c.expectRow)) << c.col << "," << c.row << " key " << int(c.key);
  }
}

TEST(CaretKeys, CtrlHomeAndCtrlEnd) {
  Text t({"abcdef", "xy", "long last line"});
  t.model.m_nCaretCol = 4;
  t.model.m_nCaretRow = 1;
  t.model.UpdateCaret();
  t.Keys({TextKey::Ctrl, TextKey::End});
  EXPECT_EQ(t.Caret(), std::make_pair(2, 2));  // the column stays, clamped by line 1's length
  t.Keys({TextKey::Home});
  EXPECT_EQ(t.Caret(), std::make_pair(0, 0));
  t.model.OnKeyUp(TextKey::Ctrl);
  t.Keys({TextKey::End});
  EXPECT_EQ(t.Caret(), std::make_pair(6, 0));
}

TEST(CaretKeys, ShiftJisLineStepsOverTheDoubleByteCharacter) {
  Text t({"a\x82\xA0" "b"}, CodePage::CP_SJIS);
  t.model.m_nCaretCol = 1;
  t.Keys({TextKey::Right});
  EXPECT_EQ(t.model.m_nCaretCol, 3);
  EXPECT_EQ(t.model.RowColTexts(false).second, "4 col");
  EXPECT_EQ(t.model.RowColTexts(false).first, "1/1 row");
  EXPECT_EQ(t.model.RowColTexts(true), std::make_pair(std::string("1/1 行"), std::string("4 列")));
  t.Keys({TextKey::Left});
  EXPECT_EQ(t.model.m_nCaretCol, 1);
}

TEST(CaretKeys, VerticalMovesKeepTheRememberedX) {
  Text t({"a long first line", "short", "another long line"});
  t.Keys({TextKey::End});
  EXPECT_EQ(t.Caret(), std::make_pair(17, 0));
  t.Keys({TextKey::Down});
  EXPECT_EQ(t.Caret(), std::make_pair(5, 1));
  t.Keys({TextKey::Down});
  EXPECT_EQ(t.Caret(), std::make_pair(17, 2));
}

TEST(CaretSelection, ShiftDownTwiceSelectsTwoLines) {
  Text t(Numbered(10));
  t.Keys({TextKey::Shift, TextKey::Down, TextKey::Down});
  t.model.OnKeyUp(TextKey::Shift);
  EXPECT_EQ(t.Caret(), std::make_pair(0, 2));
  EXPECT_EQ(t.Anchor(), std::make_pair(0, 0));
  EXPECT_EQ(t.model.SelectedText(), QString("line 0\r\nline 1\r\n"));
}

TEST(CaretSelection, DragKeepsSelectingUntilAClick) {
  Text t(Numbered(10));
  t.model.OnLButtonDown(QPoint(12, 5));   // column 1 of line 0
  t.model.OnMouseMove(QPoint(32, 20));    // column 3 of line 1
  EXPECT_EQ(t.Anchor(), std::make_pair(1, 0));
  EXPECT_EQ(t.Caret(), std::make_pair(3, 1));
  t.Keys({TextKey::Down});  // at the x of the click: a drag does not move the remembered x
  EXPECT_EQ(t.Anchor(), std::make_pair(1, 0));
  EXPECT_EQ(t.Caret(), std::make_pair(1, 2));
  EXPECT_TRUE(t.model.HasSelection());
  t.model.OnLButtonDown(QPoint(2, 50));
  EXPECT_FALSE(t.model.HasSelection());
  EXPECT_EQ(t.Caret(), std::make_pair(0, 3));
}

TEST(CaretSelection, SelectAllOnTwoLinesTakesLineZeroAndItsLineEnd) {
  Text t({"first", "second"});
  t.model.SelectAll();
  EXPECT_EQ(t.Caret(), std::make_pair(0, 0));
  EXPECT_EQ(t.Anchor(), std::make_pair(0, 1));
  EXPECT_EQ(t.model.SelectedText(), QString("first\r\n"));
  // From the end of the first line the whole text is taken (the column is clamped).
  Text u({"first", "second"});
  u.Keys({TextKey::End});
  u.model.SelectAll();
  EXPECT_EQ(u.Anchor(), std::make_pair(5, 1));
  EXPECT_EQ(u.model.SelectedText(), QString("first\r\nsecon"));
}

TEST(CaretSelection, CopyJoinsLinesWithCrLf) {
  Text t({"abcd", "ef", "gh"});
  struct Case {
    int ac, ar, ec, er;
    QString text;
  } cases[] = {
      {2, 0, 1, 2, "cd\r\nef\r\ng"},
      {1, 2, 2, 0, "cd\r\nef\r\ng"},  // either direction
      {1, 0, 3, 0, "bc"},
      {4, 0, 0, 1, "\r\n"},
      {0, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    t.model.m_nAnchorCol = c.ac;
    t.model.m_nAnchorRow = c.ar;
    t.model.m_nEndCol = c.ec;
    t.model.m_nEndRow = c.er;
    EXPECT_EQ(t.model.SelectedText(), c.text);
  }
}

TEST(CaretSelection, CopyOfShiftJisIsUnicode) {
  Text t({"\x93\xfa\x96\x7b\x8c\xea", "x"}, CodePage::CP_SJIS);
  t.model.m_nEndCol = 1;
  t.model.m_nEndRow = 1;
  EXPECT_EQ(t.model.SelectedText(), QString::fromUtf8("日本語\r\nx"));
}

TEST(CaretFollow, TheCaretComesBackToTheThirdVisibleLine) {
  Text t(Numbered(100));
  t.model.m_vert.SetOffset(20);
  t.model.m_nCaretRow = 20;  // the first visible line, lines above it
  t.model.m_nCaretCol = 2;
  for (TextKey key : {TextKey::Left, TextKey::Right, TextKey::Home, TextKey::End}) {
    t.model.m_vert.SetOffset(20);
    t.model.m_nCaretRow = 20;
    t.Keys({key});
    EXPECT_EQ(t.model.m_nCaretRow - t.model.FirstVisibleLine(), 2) << int(key);
    EXPECT_TRUE(t.model.TakeEffects().bRepaintAll);
  }
}

TEST(CaretFollow, KeepsTwoLinesFromTheBottomAndJumpsSideways) {
  Text t(Numbered(100, std::string(50, 'x')));  // lines of 51 and 52 characters
  for (int i = 0; i < 8; ++i) t.Keys({TextKey::Down});
  EXPECT_EQ(t.model.FirstVisibleLine(), 0);  // row 8 of 10 keeps two bands below its top
  t.Keys({TextKey::Down});
  EXPECT_EQ(t.model.FirstVisibleLine(), 1);
  EXPECT_EQ(t.model.m_nCaretRow - t.model.FirstVisibleLine(), 8);
  // Off the right edge: three horizontal units (3 x 16 pixels) past the caret.
  t.Keys({TextKey::End});
  const int width = 10 * t.model.m_nCaretCol;
  const int x = t.model.m_ptCaret.x();
  EXPECT_GE(x, 0);
  EXPECT_LT(x, 200);
  EXPECT_EQ(t.model.m_horz.nOffset, std::min<int64_t>((width - 200) / H + 3, t.model.m_horz.LastOffset()));
  t.Keys({TextKey::Home});
  EXPECT_EQ(t.model.m_horz.nOffset, 0);
}

TEST(CaretFollow, NoLinesLeavesOnlyTheStoredPositions) {
  Text t({});
  t.Keys({TextKey::Down, TextKey::Right, TextKey::End});
  t.model.OnLButtonDown(QPoint(50, 50));
  t.model.OnMouseWheel(-120);
  EXPECT_EQ(t.model.m_ptCaret, QPoint(0, 0));
  int col = 5, row = 5;
  t.model.HitTest(QPoint(40, 40), col, row);
  EXPECT_EQ(std::make_pair(col, row), std::make_pair(0, 0));
}

// Lines far from the window (a huge font, a huge text) and columns at the limit give
// positions clamped far outside the window, never wrapped round into it.
TEST(CaretFollow, PositionsFarOutsideTheWindowStayOutside) {
  Text t(Numbered(5000));
  t.model.m_nLineHeight = 1 << 20;
  t.Paint(200, 160);
  EXPECT_EQ(t.model.TextPos(0, 4096).y(), 1 << 30);
  t.model.OnScroll(true, SB_BOTTOM);
  EXPECT_GE(t.model.FirstVisibleLine(), 4999);
  EXPECT_EQ(t.model.TextPos(0, 0).y(), -(1 << 30));
  EXPECT_EQ(t.model.m_ptCaret.y(), -(1 << 30));  // the caret stayed on line 0
  t.model.m_nCaretCol = INT_MAX;
  EXPECT_EQ(t.model.RowColTexts(false).second, "2147483648 col");
}

TEST(HitTest, RowsAndColumnsOfAPoint) {
  Text t(Numbered(30), CodePage::CP_LATIN1, 200, 100);  // 6 whole rows
  struct Case {
    QPoint pt;
    int col, row;
  } cases[] = {
      {{0, 0}, 0, 0},   {{14, 15}, 1, 0},  {{16, 16}, 2, 1},   {{500, 40}, 6, 2},
      {{5, 99}, 0, 5},  // the partial row at the bottom counts as the last whole one
      {{5, -8}, 0, 0},
  };
  for (const Case& c : cases) {
    int col = -1, row = -1;
    t.model.HitTest(c.pt, col, row);
    EXPECT_EQ(std::make_pair(col, row), std::make_pair(c.col, c.row)) << c.pt.x() << "," << c.pt.y();
  }
  Text low(Numbered(30), CodePage::CP_LATIN1, 200, 10);  // lower than one line
  int col = -1, row = -1;
  low.model.HitTest(QPoint(3, 9), col, row);
  EXPECT_EQ(row, 0);
}

TEST(Wheel, ThreeLinesANotchAndTheCaretStays) {
  Text t(Numbered(100));
  t.model.OnMouseWheel(-120);
  EXPECT_EQ(t.model.FirstVisibleLine(), 3);
  t.model.OnMouseWheel(-1);  // any size of delta is one notch
  EXPECT_EQ(t.model.FirstVisibleLine(), 6);
  for (int i = 0; i < 40; ++i) t.model.OnMouseWheel(0);
  EXPECT_EQ(t.model.FirstVisibleLine(), 90);  // the last line at the bottom, no further
  EXPECT_EQ(t.Caret(), std::make_pair(0, 0));
  EXPECT_LT(t.model.m_ptCaret.y(), 0);  // off screen, not brought back
  t.model.OnMouseWheel(120);
  EXPECT_EQ(t.model.FirstVisibleLine(), 87);
  // A key ends the scroll mode and brings the caret into view.
  t.Keys({TextKey::Right});
  EXPECT_EQ(t.model.FirstVisibleLine(), 0);
}

TEST(Scrolling, LineDownStopsWithTheLastLineAtTheBottom) {
  Text t(Numbered(25));  // 25 lines, 10 rows
  EXPECT_EQ(t.model.m_vert.nMax, 15);
  EXPECT_EQ(t.model.m_vert.nPage, 10);
  for (int i = 0; i < 30; ++i) t.model.OnScroll(true, SB_LINEDOWN);
  EXPECT_EQ(t.model.FirstVisibleLine(), 15);
  t.model.OnScroll(true, SB_TOP);
  t.model.OnScroll(true, SB_BOTTOM);
  EXPECT_EQ(t.model.FirstVisibleLine(), 15);
  EXPECT_EQ(t.Caret(), std::make_pair(0, 0));  // scroll commands do not move the caret
}

// Ctrl+End, PageDown and the caret follow show the last line on the last row, whatever the
// scale; the follow works in lines, so the caret is always in sight.
TEST(Scrolling, TheEndOfALongTextIsShownOnTheLastPage) {
  for (int n : {11, 32767, 32768, 32769, 40000, 500001, 1000000}) {
    Text t(std::vector<std::string>(static_cast<size_t>(n)));
    t.Keys({TextKey::Ctrl, TextKey::End});
    t.model.OnKeyUp(TextKey::Ctrl);
    EXPECT_EQ(t.model.m_nCaretRow, n - 1) << n;
    EXPECT_EQ(t.model.FirstVisibleLine() + 9, n - 1) << n;  // the last of the 10 rows
    EXPECT_EQ(t.model.m_vert.nPos, t.model.m_vert.nMax) << n;
    t.Keys({TextKey::Ctrl, TextKey::Home});
    t.model.OnKeyUp(TextKey::Ctrl);
    EXPECT_EQ(t.model.FirstVisibleLine(), 0);
    for (int i = 0; i < 7; ++i) t.Keys({TextKey::Down});
    t.model.m_nCaretRow = n / 2;
    t.Keys({TextKey::Down});
    const int visibleRow = t.model.m_nCaretRow - t.model.FirstVisibleLine();
    EXPECT_GE(visibleRow, 0) << n;
    EXPECT_LT(visibleRow, 10) << n;
    for (int i = 0; i < 12; ++i) t.Keys({TextKey::PageDown});
    if (t.model.m_nCaretRow == n - 1) EXPECT_EQ(t.model.FirstVisibleLine() + 9, n - 1) << n;
  }
}

TEST(Scrolling, FortyThousandLinesScrollTwoLinesAUnit) {
  Text t(Numbered(40000));
  EXPECT_EQ(t.model.m_vert.nScale, 2);
  t.model.OnScroll(true, SB_LINEDOWN);
  EXPECT_EQ(t.model.FirstVisibleLine(), 2);
  t.model.OnScroll(true, SB_TOP);
  t.model.m_nCaretRow = 1001;
  t.Keys({TextKey::Home});
  EXPECT_EQ(t.model.m_nCaretRow - t.model.FirstVisibleLine(), 8);
}

TEST(Scrolling, OneLineHasNoVerticalRange) {
  Text t({"only"});
  EXPECT_EQ(t.model.m_vert.nMax, 0);
  t.model.OnMouseWheel(-120);
  EXPECT_EQ(t.model.FirstVisibleLine(), 0);
}

TEST(SelectionRepaint, OnlyTheChangedPartIsDrawn) {
  using P = SelectionPaint;
  auto same = [](const P& a, const P& b) {
    return a.nCol1 == b.nCol1 && a.nRow1 == b.nRow1 && a.nCol2 == b.nCol2 && a.nRow2 == b.nRow2 && a.bHighlight == b.bHighlight;
  };
  struct Case {
    int painted[4];  // old anchor col, row, old end col, row
    int anchor[2], end[2];
    std::vector<P> paints;
  } cases[] = {
      // Growing away from the anchor: only the new part, highlighted.
      {{0, 0, 3, 0}, {0, 0}, {5, 0}, {{3, 0, 5, 0, true}}},
      // Shrinking toward it: the part given up, normal.
      {{0, 0, 5, 0}, {0, 0}, {3, 0}, {{5, 0, 3, 0, false}}},
      // Crossing the anchor: old side normal, new side highlighted.
      {{4, 1, 2, 1}, {4, 1}, {1, 2}, {{2, 1, 4, 1, false}, {4, 1, 1, 2, true}}},
      // A new anchor: the old range normal, the new one highlighted.
      {{0, 0, 3, 0}, {1, 1}, {2, 1}, {{0, 0, 3, 0, false}, {1, 1, 2, 1, true}}},
      // Nothing selected before or after.
      {{2, 0, 2, 0}, {2, 0}, {2, 0}, {}},
  };
  for (const Case& c : cases) {
    Text t(Numbered(5));
    std::copy(std::begin(c.painted), std::end(c.painted), t.model.m_selPainted);
    t.model.m_nAnchorCol = c.anchor[0];
    t.model.m_nAnchorRow = c.anchor[1];
    t.model.m_nEndCol = c.end[0];
    t.model.m_nEndRow = c.end[1];
    t.model.RepaintSelectionChange();
    const auto paints = t.model.TakeEffects().paints;
    ASSERT_EQ(paints.size(), c.paints.size());
    for (size_t i = 0; i < paints.size(); ++i) EXPECT_TRUE(same(paints[i], c.paints[i])) << i;
    EXPECT_EQ(t.model.m_selPainted[2], c.end[0]);
  }
}

TEST(SelectionRepaint, PiecesOfVisibleLinesOnly) {
  Text t(Numbered(40));  // rows 0..9 visible (10 rows), band includes row 10
  const auto pieces = t.model.RangePieces(3, 8, 2, 30);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].nRow, 8);
  EXPECT_EQ(pieces[0].nFrom, 3u);
  EXPECT_EQ(pieces[2].nRow, 10);
  EXPECT_EQ(pieces[2].nTo, 7u);  // whole line
  EXPECT_TRUE(t.model.RangePieces(1, 3, 1, 3).empty());
}

}  // namespace
