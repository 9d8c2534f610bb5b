#include "text/TextModel.h"

#include <algorithm>
#include <climits>

#include "resources/Strings.h"
#include "text/TextCodePage.h"

int ClampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30)); }

int ComparePositions(int c1, int r1, int c2, int r2) {
  if (r1 != r2) return r1 < r2 ? -1 : 1;
  if (c1 != c2) return c1 < c2 ? -1 : 1;
  return 0;
}

std::string_view CTextModel::Line(int row) const {
  if (!m_pLines || row < 0 || row >= static_cast<int>(m_pLines->size())) return {};
  return (*m_pLines)[static_cast<size_t>(row)];
}

void CTextModel::ResetState() {
  m_vert = CScrollAxis{};
  m_horz = CScrollAxis{};
  m_nVisibleRows = m_nVisibleCols = 0;
  ForgetWidths();
  m_bScrollMode = false;
  m_nCaretCol = m_nCaretRow = 0;
  m_ptCaret = QPoint();
  m_nRememberX = 0;
  m_nAnchorCol = m_nAnchorRow = m_nEndCol = m_nEndRow = 0;
  std::fill(std::begin(m_selPainted), std::end(m_selPainted), 0);
  m_bSelecting = false;
  m_bCtrlDown = false;
  m_effects = Effects{};
}

std::pair<int, int> CTextModel::VisibleLines() const {
  const int first = FirstVisibleLine();
  return {first, static_cast<int>(std::min<int64_t>(int64_t(first) + m_nVisibleRows, LineCount()))};
}

QPoint CTextModel::TextPos(int col, int row) {
  const std::string_view line = Line(row);
  const int64_t width = col <= 0 ? 0 : m_layout.PrefixWidth(row, line, static_cast<size_t>(col));
  return QPoint(ClampToInt(width - HorizontalOffset()), ClampToInt(int64_t(m_nLineHeight) * (row - FirstVisibleLine())));
}

void CTextModel::HitTest(QPoint pt, int& col, int& row) {
  if (LineCount() == 0) {
    col = row = 0;
    return;
  }
  int visibleRow = pt.y() < 0 ? 0 : pt.y() / m_nLineHeight;
  visibleRow = std::max(0, std::min(visibleRow, m_nVisibleRows - 1));
  row = std::min(FirstVisibleLine() + visibleRow, LastLine());
  col = SaturateToInt(m_layout.ColumnNearest(row, Line(row), int64_t(pt.x()) + HorizontalOffset()));
}

void CTextModel::SetClientSize(int width, int height) {
  m_nClientWidth = width;
  m_nClientHeight = height;
  m_nVisibleRows = height / m_nLineHeight;
  m_nVisibleCols = width / m_nLineHeight;
}

void CTextModel::UpdateVerticalRange() {
  m_vert.SetScrollRange(LineCount(), m_nVisibleRows);
  m_effects.bVertBar = true;
}

void CTextModel::UpdateHorizontalRange() {
  // Units of one line height, the last one partly filled, so the widest line's end is in reach.
  const int64_t n = (m_nLongestWidth + m_nLineHeight - 1) / m_nLineHeight;
  if (n != m_horz.nContent || m_nVisibleCols != m_horz.nVisible || m_horz.nScale == 0) {
    m_horz.SetScrollRange(n, m_nVisibleCols);
    m_effects.bHorzBar = true;
  }
}

void CTextModel::NoteLineWidth(int row, int64_t width, bool bExact) {
  if (bExact) {
    m_nExactWidest = std::max(m_nExactWidest, width);
    if (row == m_nGuessRow) {
      m_nGuessRow = -1;
      m_nGuessWidth = 0;
    }
  } else if (width > m_nGuessWidth || row == m_nGuessRow) {
    m_nGuessRow = row;
    m_nGuessWidth = width;
  }
  m_nLongestWidth = std::max(m_nExactWidest, m_nGuessWidth);
}

void CTextModel::NoteReach(int64_t x) {
  if (x <= m_nLongestWidth) return;
  m_nExactWidest = std::max(m_nExactWidest, x);
  m_nLongestWidth = x;
  UpdateHorizontalRange();
}

void CTextModel::ForgetWidths() {
  m_nLongestWidth = m_nExactWidest = m_nGuessWidth = 0;
  m_nGuessRow = -1;
}

void CTextModel::SetVertOffset(int64_t offset) {
  m_vert.SetOffset(offset);
  m_effects.bVertBar = true;
  m_effects.bRepaintAll = true;
}

void CTextModel::SetHorzOffset(int64_t offset) {
  m_horz.SetOffset(offset);
  m_effects.bHorzBar = true;
  m_effects.bRepaintAll = true;
}

void CTextModel::UpdateCaret() {
  if (LineCount() == 0) return;
  m_nCaretCol = std::max(m_nCaretCol, 0);
  m_nCaretRow = std::max(0, std::min(m_nCaretRow, LastLine()));
  m_nCaretCol = std::min(m_nCaretCol, LineLength(m_nCaretRow));

  const int h = m_nLineHeight;
  const int64_t prefix = m_nCaretCol == 0 ? 0 : m_layout.PrefixWidth(m_nCaretRow, Line(m_nCaretRow), static_cast<size_t>(m_nCaretCol));
  // A guess short of the caret must not keep the caret out of reach.
  NoteReach(prefix);
  auto caretX = [&] { return prefix - HorizontalOffset(); };
  auto caretY = [&] { return int64_t(h) * (m_nCaretRow - FirstVisibleLine()); };
  int64_t x = caretX(), y = caretY();
  if (!m_bScrollMode) {
    // The follow counts in lines and line heights, whatever the bars' scale, and stops at
    // the last page: the caret keeps two lines above it and one below, and jumps three
    // units past a side edge.
    const int64_t right = m_nClientWidth, bottom = m_nClientHeight;
    if (x < 0) {
      SetHorzOffset(m_horz.nOffset + x / h - 3);
      x = caretX();
    }
    if (x >= right) {
      SetHorzOffset(m_horz.nOffset + (x - right) / h + 3);
      x = caretX();
    }
    if (y < 2 * h) {
      SetVertOffset(m_vert.nOffset + y / h - 2);
      y = caretY();
    }
    if (y - bottom >= -2 * h) {
      SetVertOffset(m_vert.nOffset + (y - bottom) / h + 2);
      y = caretY();
    }
  }
  if (!m_bSelecting) {
    m_nAnchorCol = m_nCaretCol;
    m_nAnchorRow = m_nCaretRow;
  }
  m_nEndCol = m_nCaretCol;
  m_nEndRow = m_nCaretRow;
  m_ptCaret = QPoint(ClampToInt(x), ClampToInt(y));
  m_effects.bCaretMoved = true;
  RepaintSelectionChange();
}

void CTextModel::MoveCaretVertically(int row) {
  m_nCaretRow = row;
  m_nCaretCol = SaturateToInt(m_layout.ColumnNearest(row, Line(row), int64_t(m_nRememberX) + HorizontalOffset()));
  UpdateCaret();
}

void CTextModel::OnKeyDown(TextKey key) {
  m_bScrollMode = false;
  auto update = [this] {
    UpdateCaret();
    m_nRememberX = m_ptCaret.x();
  };
  switch (key) {
    case TextKey::Shift:
      m_bSelecting = true;
      m_nAnchorCol = m_nCaretCol;
      m_nAnchorRow = m_nCaretRow;
      break;
    case TextKey::Ctrl: m_bCtrlDown = true; break;
    case TextKey::Left:
      if (m_nCaretCol == 0) {
        if (m_nCaretRow > 0) {
          m_nCaretRow -= 1;
          m_nCaretCol = LineLength(m_nCaretRow);
        }
      } else {
        m_nCaretCol = SaturateToInt(TextCodePage::PrevCharStart(Line(m_nCaretRow), static_cast<size_t>(m_nCaretCol), m_nCodePage));
      }
      update();
      break;
    case TextKey::Right:
      if (m_nCaretCol >= LineLength(m_nCaretRow)) {
        if (m_nCaretRow >= LastLine()) {
          m_nCaretCol = LineLength(m_nCaretRow);
        } else {
          m_nCaretRow += 1;
          m_nCaretCol = 0;
        }
      } else {
        m_nCaretCol = SaturateToInt(TextCodePage::NextCharStart(Line(m_nCaretRow), static_cast<size_t>(m_nCaretCol), m_nCodePage));
      }
      update();
      break;
    case TextKey::Up:
      if (m_nCaretRow != 0) MoveCaretVertically(m_nCaretRow - 1);
      break;
    case TextKey::Down:
      if (m_nCaretRow != LastLine()) MoveCaretVertically(m_nCaretRow + 1);
      break;
    case TextKey::PageUp:
      if (m_nCaretRow != 0) MoveCaretVertically(std::max(m_nCaretRow - m_nVisibleRows, 0));
      break;
    case TextKey::PageDown:
      if (m_nCaretRow != LastLine())
        MoveCaretVertically(static_cast<int>(std::min<int64_t>(int64_t(m_nCaretRow) + m_nVisibleRows, LastLine())));
      break;
    case TextKey::Home:
      if (m_bCtrlDown) m_nCaretRow = 0;
      m_nCaretCol = 0;
      update();
      break;
    case TextKey::End:
      if (m_bCtrlDown) m_nCaretRow = LastLine();
      else m_nCaretCol = LineLength(m_nCaretRow);
      update();
      break;
    case TextKey::Other: break;
  }
}

void CTextModel::OnKeyUp(TextKey key) {
  if (key == TextKey::Shift) {
    m_nEndCol = m_nCaretCol;
    m_nEndRow = m_nCaretRow;
    m_bSelecting = false;
  } else if (key == TextKey::Ctrl) {
    m_bCtrlDown = false;
  }
}

void CTextModel::OnLButtonDown(QPoint pt) {
  HitTest(pt, m_nCaretCol, m_nCaretRow);
  m_bScrollMode = false;
  m_bSelecting = false;
  UpdateCaret();
  m_nRememberX = m_ptCaret.x();
}

void CTextModel::OnMouseMove(QPoint pt) {
  HitTest(pt, m_nCaretCol, m_nCaretRow);
  m_bSelecting = true;
  UpdateCaret();
}

void CTextModel::OnMouseWheel(int delta) {
  for (int step = 0; step < 3; ++step) {
    if (m_vert.Command(delta <= 0 ? SB_LINEDOWN : SB_LINEUP)) m_effects.bVertBar = m_effects.bRepaintAll = true;
    m_bScrollMode = true;
    UpdateCaret();
  }
}

void CTextModel::OnScroll(bool bVertical, ScrollCode code, int thumb) {
  CScrollAxis& axis = bVertical ? m_vert : m_horz;
  if (axis.Command(code, thumb)) (bVertical ? m_effects.bVertBar : m_effects.bHorzBar) = m_effects.bRepaintAll = true;
  m_bScrollMode = true;
  UpdateCaret();
}

void CTextModel::SelectAll() {
  m_nCaretRow = LastLine();
  UpdateCaret();
  m_nRememberX = m_ptCaret.x();
  m_nAnchorCol = m_nCaretCol;
  m_nAnchorRow = m_nCaretRow;
  m_nEndCol = m_nEndRow = 0;
  m_bSelecting = true;
  m_nCaretCol = m_nCaretRow = 0;
  UpdateCaret();
  m_nRememberX = m_ptCaret.x();
}

QString CTextModel::SelectedText() const {
  int c1 = m_nAnchorCol, r1 = m_nAnchorRow, c2 = m_nEndCol, r2 = m_nEndRow;
  if (ComparePositions(c1, r1, c2, r2) > 0) {
    std::swap(c1, c2);
    std::swap(r1, r2);
  }
  auto piece = [this](int row, int from, int to) {
    const std::string_view line = Line(row);
    const size_t f = std::min(static_cast<size_t>(std::max(from, 0)), line.size());
    const size_t t = std::min(static_cast<size_t>(std::max(to, 0)), line.size());
    return t > f ? TextCodePage::Decode(line.substr(f, t - f), m_nCodePage) : QString();
  };
  if (r1 == r2) return piece(r1, c1, c2);
  QString text = piece(r1, c1, LineLength(r1));
  text += QStringLiteral("\r\n");
  for (int r = r1 + 1; r < r2; ++r) {
    text += piece(r, 0, LineLength(r));
    text += QStringLiteral("\r\n");
  }
  text += piece(r2, 0, c2);
  return text;
}

std::vector<LinePiece> CTextModel::RangePieces(int c1, int r1, int c2, int r2) const {
  std::vector<LinePiece> pieces;
  const int order = ComparePositions(c1, r1, c2, r2);
  if (order == 0) return pieces;
  if (order > 0) {
    std::swap(c1, c2);
    std::swap(r1, r2);
  }
  auto clampCol = [this](int row, int col) {
    return std::min(static_cast<size_t>(std::max(col, 0)), Line(row).size());
  };
  if (r1 == r2) {
    pieces.push_back({r1, clampCol(r1, c1), clampCol(r1, c2)});
    return pieces;
  }
  const int first = FirstVisibleLine();
  const int last = static_cast<int>(std::min<int64_t>(int64_t(first) + m_nVisibleRows, INT_MAX - 1));
  for (int r = std::max(r1, first); r <= std::min(r2, last); ++r) {
    if (r == r1) pieces.push_back({r, clampCol(r, c1), Line(r).size()});
    else if (r == r2) pieces.push_back({r, 0, clampCol(r, c2)});
    else pieces.push_back({r, 0, Line(r).size()});
  }
  return pieces;
}

void CTextModel::Paint(int c1, int r1, int c2, int r2, bool bHighlight) {
  if (ComparePositions(c1, r1, c2, r2) != 0) m_effects.paints.push_back({c1, r1, c2, r2, bHighlight});
}

void CTextModel::RepaintSelectionChange() {
  const int oac = m_selPainted[0], oar = m_selPainted[1], oec = m_selPainted[2], oer = m_selPainted[3];
  const int ac = m_nAnchorCol, ar = m_nAnchorRow, ec = m_nEndCol, er = m_nEndRow;
  if (oac != ac || oar != ar) {
    Paint(oac, oar, oec, oer, false);
    Paint(ac, ar, ec, er, true);
  } else {
    const int sOld = ComparePositions(ac, ar, oec, oer);
    const int sNew = ComparePositions(ac, ar, ec, er);
    if (sOld * sNew <= 0) {
      Paint(oec, oer, ac, ar, false);
      Paint(ac, ar, ec, er, true);
    } else {
      const bool farther = ComparePositions(ec, er, oec, oer) * ComparePositions(ec, er, ac, ar) >= 0;
      Paint(oec, oer, ec, er, farther);
    }
  }
  m_selPainted[0] = ac;
  m_selPainted[1] = ar;
  m_selPainted[2] = ec;
  m_selPainted[3] = er;
}

std::pair<std::string, std::string> CTextModel::RowColTexts(bool bJapanese) const {
  return {FormatResString(IDS_TEXT_ROW, bJapanese, {std::to_string(int64_t(m_nCaretRow) + 1), std::to_string(LineCount())}),
          FormatResString(IDS_TEXT_COLUMN, bJapanese, {std::to_string(int64_t(m_nCaretCol) + 1)})};
}
