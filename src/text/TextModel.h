#pragma once
// What the text view knows apart from its window: scroll positions, the caret and the
// selection, and what every key, click, wheel notch and scroll command does to them. The
// view feeds events in, then applies the effects (scroll bars, repaints) and paints.
//
// Positions are (column, line): the column is a byte offset into the line.

#include <QPoint>
#include <QString>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/LineLayout.h"
#include "text/TextBuffer.h"
#include "text/TextScroll.h"

enum class TextKey { Shift, Ctrl, Left, Right, Up, Down, PageUp, PageDown, Home, End, Other };

// A range of text to draw again, normal or highlighted.
struct SelectionPaint {
  int nCol1, nRow1, nCol2, nRow2;
  bool bHighlight;
};

// The part of one line a range covers: bytes [from, to).
struct LinePiece {
  int nRow;
  size_t nFrom, nTo;
};

class CTextModel {
public:
  explicit CTextModel(CLineLayout& layout) : m_layout(layout) {}

  void SetLines(const CTextLines* lines) { m_pLines = lines; }
  int LineCount() const { return m_pLines ? SaturateToInt(m_pLines->size()) : 0; }
  std::string_view Line(int row) const;
  // Scroll positions, caret and selection back to zero.
  void ResetState();

  // Geometry.
  int FirstVisibleLine() const { return static_cast<int>(m_vert.nOffset); }
  int64_t HorizontalOffset() const { return int64_t(m_nLineHeight) * m_horz.nOffset; }
  // The visible lines to paint: [first, end).
  std::pair<int, int> VisibleLines() const;
  QPoint TextPos(int col, int row);
  void HitTest(QPoint pt, int& col, int& row);
  // Recomputes the visible rows and the vertical range (the paint does this).
  void SetClientSize(int width, int height);
  void UpdateVerticalRange();
  // The horizontal range from the widest line known (m_nLongestWidth).
  void UpdateHorizontalRange();
  // A line's width as measured: exact, or extrapolated from the part measured (only the
  // largest such guess is kept, and it gives way once its line is measured to the end).
  // Sets m_nLongestWidth; the range follows with UpdateHorizontalRange.
  void NoteLineWidth(int row, int64_t width, bool bExact);
  // Some line reaches x pixels (the caret is there): the range covers it.
  void NoteReach(int64_t x);
  // Forgets every width noted (new content, new font).
  void ForgetWidths();

  // The caret.
  void UpdateCaret();
  void MoveCaretVertically(int row);
  void OnKeyDown(TextKey key);
  void OnKeyUp(TextKey key);
  void OnLButtonDown(QPoint pt);
  void OnMouseMove(QPoint pt);
  void OnMouseWheel(int delta);
  void OnScroll(bool bVertical, ScrollCode code, int thumb = 0);
  void SelectAll();

  // The selection.
  bool HasSelection() const { return m_nAnchorCol != m_nEndCol || m_nAnchorRow != m_nEndRow; }
  // The selected text as shown, lines joined by CR LF.
  QString SelectedText() const;
  // The parts of visible lines a range covers, ends in either order.
  std::vector<LinePiece> RangePieces(int c1, int r1, int c2, int r2) const;
  void RepaintSelectionChange();

  // The row and column texts of the status bar.
  std::pair<std::string, std::string> RowColTexts(bool bJapanese) const;

  // What the view must do after an event; cleared by TakeEffects.
  struct Effects {
    bool bRepaintAll = false;
    bool bVertBar = false;
    bool bHorzBar = false;
    bool bCaretMoved = false;
    std::vector<SelectionPaint> paints;
  };
  Effects TakeEffects() { return std::exchange(m_effects, Effects{}); }

  // Appearance and geometry the view sets.
  int m_nLineHeight = 16;
  int m_nCodePage = 932;
  int m_nClientWidth = 0;
  int m_nClientHeight = 0;
  int64_t m_nLongestWidth = 0;  // the widest line known, in pixels
  int64_t m_nExactWidest = 0;   // the widest line measured to its end, or reached
  int m_nGuessRow = -1;         // the line of the largest extrapolated width, -1 for none
  int64_t m_nGuessWidth = 0;

  // Scrolling.
  CScrollAxis m_vert;
  CScrollAxis m_horz;
  int m_nVisibleRows = 0;
  int m_nVisibleCols = 0;
  bool m_bScrollMode = false;

  // Caret and selection.
  int m_nCaretCol = 0, m_nCaretRow = 0;
  QPoint m_ptCaret;
  int m_nRememberX = 0;
  int m_nAnchorCol = 0, m_nAnchorRow = 0;
  int m_nEndCol = 0, m_nEndRow = 0;
  int m_selPainted[4] = {0, 0, 0, 0};  // anchor column, anchor row, end column, end row
  bool m_bSelecting = false;
  bool m_bCtrlDown = false;

private:
  int LineLength(int row) const { return SaturateToInt(Line(row).size()); }
  int LastLine() const { return LineCount() - 1; }
  void Paint(int c1, int r1, int c2, int r2, bool bHighlight);
  void SetVertOffset(int64_t offset);
  void SetHorzOffset(int64_t offset);

  CLineLayout& m_layout;
  const CTextLines* m_pLines = nullptr;
  Effects m_effects;
};

// A pixel distance that may lie far outside the window, as a window coordinate.
int ClampToInt(int64_t v);

// Order of two text positions: -1 when (c1, r1) comes first, 0 when equal, 1 after.
int ComparePositions(int c1, int r1, int c2, int r2);
