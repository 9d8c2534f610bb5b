#include "text/QuorvinView.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/QuorvinApp.h"
#include "frame/FrameServices.h"
#include "platform/codepage/CodePage.h"
#include "platform/codepage/Encoding.h"
#include "resources/CommandIds.h"
#include "resources/Strings.h"
#include "text/QuorvinDoc.h"
#include "text/FindBar.h"
#include <QLineEdit>
#include "text/TextCodePage.h"

namespace {

// Bytes of a line measured for its width before the rest is extrapolated.
constexpr size_t WIDTH_BUDGET = 64 * 1024;

QColor ToQColor(COLORREF c) { return QColor(RGB_R(c), RGB_G(c), RGB_B(c)); }

TextKey KeyOf(int key) {
  switch (key) {
    case Qt::Key_Shift: return TextKey::Shift;
    case Qt::Key_Control: return TextKey::Ctrl;
    case Qt::Key_Left: return TextKey::Left;
    case Qt::Key_Right: return TextKey::Right;
    case Qt::Key_Up: return TextKey::Up;
    case Qt::Key_Down: return TextKey::Down;
    case Qt::Key_PageUp: return TextKey::PageUp;
    case Qt::Key_PageDown: return TextKey::PageDown;
    case Qt::Key_Home: return TextKey::Home;
    case Qt::Key_End: return TextKey::End;
    default: return TextKey::Other;
  }
}

}  // namespace

CQuorvinView::CQuorvinView(CQuorvinDoc* pDoc, QWidget* parent)
    : QAbstractScrollArea(parent), CQuorvinViewBase(pDoc), m_model(m_layout) {
  setFocusPolicy(Qt::StrongFocus);
  SetAccessibleTexts(this, IDS_ACC_TEXT, IDS_ACC_TEXT_DESC);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int a) { OnScrollAction(true, a); });
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int a) { OnScrollAction(false, a); });
  const int flash = QApplication::cursorFlashTime();
  m_caretTimer.setInterval(flash > 0 ? flash / 2 : 500);
  m_findTimer.setInterval(30);
  connect(&m_findTimer, &QTimer::timeout, this, [this] { PollFind(); });
  connect(&m_caretTimer, &QTimer::timeout, this, [this] {
    m_bCaretOn = !m_bCaretOn;
    viewport()->update(CaretRect());
  });
  ResetView();
}

CQuorvinView::~CQuorvinView() {
  // The panes are shared with the other views: leave them as they normally look.
  if (CFrameServices* frame = AfxGetFrameServices()) frame->SetInfoPanes(frame->GetStatusText(1), frame->GetStatusText(2));
}

void CQuorvinView::OnInitialUpdate() { viewport()->update(); }

// ---------------------------------------------------------------- font and reset

QFont CQuorvinView::MakeViewFont(const QFont& base, const std::string& face, int pixelSize, int weight, bool italic,
                                 bool underline, bool strikeOut) {
  QFont font(base);
  font.setFamily(CodePage::ToQString(face));
  font.setPixelSize(std::max(pixelSize, 1));
  font.setWeight(static_cast<QFont::Weight>(weight <= 0 ? 400 : std::min(weight, 1000)));
  font.setItalic(italic);
  font.setUnderline(underline);
  font.setStrikeOut(strikeOut);
  // Text is laid out glyph after glyph, as the measuring assumes.
  font.setKerning(false);
  font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

void CQuorvinView::CreateViewFont() {
  // A fixed-pitch base supplies what the settings leave open, such as the fallback family.
  QFont base(QStringLiteral("ＭＳ ゴシック"), 12);
  base.setStyleHint(QFont::TypeWriter);
  const CQuorvinApp* app = AfxGetQuorvinApp();
  if (!app) {
    m_pFont = std::make_unique<QFont>(MakeViewFont(base, "MS Sans Serif", 16, 400, false, false, false));
    return;
  }
  m_pFont = std::make_unique<QFont>(MakeViewFont(base, app->m_strFontName, app->m_nFontSize, app->m_nFontWeight,
                                                 app->m_bFontItalic != 0, app->m_bFontUnderline != 0,
                                                 app->m_bFontStrikeOut != 0));
  m_nFontCharSet = app->m_nFontCharSet;
}

void CQuorvinView::ResetView() {
  CreateViewFont();
  m_bMetricsDirty = true;
  if (CQuorvinApp* app = AfxGetQuorvinApp()) {
    m_nTabSize = app->m_nTab;
    m_crText = app->m_crTextColor;
    m_crBack = app->m_crBackColor;
  }
  m_model.SetLines(GetDocument() ? &GetDocument()->m_arrLines : nullptr);
  m_model.ResetState();
  m_layout.Clear();
  m_lastMatch = FindMatch{};
  m_bCaretCreated = false;
}

namespace {

// Characters of the scripts whose glyphs simply sit side by side, for a font laid out glyph
// after glyph; joining scripts, marks and controls are measured with their neighbours.
bool StandsAlone(char32_t c) {
  return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c < 0x300) || (c >= 0x370 && c < 0x483) ||
         (c >= 0x48A && c < 0x530) || (c >= 0x3000 && c < 0x302A) || (c >= 0x3030 && c < 0x3099) ||
         (c >= 0x309B && c < 0x3100) || (c >= 0x4E00 && c < 0xA000) || (c >= 0xAC00 && c < 0xD7A4) ||
         (c >= 0xFF00 && c < 0xFFF0) || c == 0xFFFD;
}

}  // namespace

CLineLayout::Measure CQuorvinView::TextMeasure(const QFont& font, const QPaintDevice* device) {
  const QFontMetrics fm(font, device);
  return [fm](const QString& s) { return fm.horizontalAdvance(s); };
}

CLineLayout::Advance CQuorvinView::GlyphAdvance(const QFont& font, const QPaintDevice* device) {
  const QFontMetricsF fm(font, device);
  return [fm](char32_t c, QChar::Script script) -> int32_t {
    if (!StandsAlone(c)) return -1;
    const QChar ch(static_cast<char16_t>(c));
    if (script == QChar::Script_Common || script == QChar::Script_Latin) return static_cast<int32_t>(std::lround(fm.horizontalAdvance(ch) * 64));
    // After a letter of the script, in the font that script's letters take.
    char16_t letter = 0;
    switch (script) {
      case QChar::Script_Han: letter = 0x4E00; break;
      case QChar::Script_Hiragana: letter = 0x3042; break;
      case QChar::Script_Katakana: letter = 0x30A2; break;
      case QChar::Script_Hangul: letter = 0xAC00; break;
      case QChar::Script_Greek: letter = 0x03B1; break;
      case QChar::Script_Cyrillic: letter = 0x0430; break;
      default: return -1;
    }
    const QString base(QChar{letter});
    return static_cast<int32_t>(std::lround((fm.horizontalAdvance(base + ch) - fm.horizontalAdvance(base)) * 64));
  };
}

void CQuorvinView::MeasureMetrics() {
  const int h = std::max(m_pFont->pixelSize(), 1);
  m_model.m_nLineHeight = h;
  // Tab stops follow the default font of a fresh surface, not the chosen one.
  m_nAveCharWidth = std::max(QFontMetrics(viewport()->font()).averageCharWidth(), 1);
  // Characters are stepped in the encoding the document found or was told.
  m_wCodePage = GetDocument() && GetDocument()->m_nLinesCodePage != 0 ? GetDocument()->m_nLinesCodePage
                                                                      : TextCodePage::CodePageFromCharSet(m_nFontCharSet);
  m_model.m_nCodePage = m_wCodePage;
  const QFontMetrics fm(*m_pFont, viewport());
  m_layout.Configure(TextMeasure(*m_pFont, viewport()), TabStopWidth(m_nTabSize, m_nAveCharWidth), m_wCodePage,
                     GlyphAdvance(*m_pFont, viewport()));
  // Glyphs taller than the line pitch are fitted into their band.
  const int ascent = fm.ascent(), descent = fm.descent();
  m_nBaseline = ascent + descent <= h ? ascent : (h * ascent + (ascent + descent) / 2) / (ascent + descent);
  m_bCaretCreated = true;
}

// ---------------------------------------------------------------- painting

void CQuorvinView::paintEvent(QPaintEvent*) {
  QPainter dc(viewport());
  OnDraw(dc);
}

void CQuorvinView::OnDraw(QPainter& dc) {
  CQuorvinDoc* doc = GetDocument();
  const bool newContent = doc && doc->m_bNewContent;
  if (newContent) ResetView();
  const bool remeasure = m_bMetricsDirty;
  if (m_bMetricsDirty) MeasureMetrics();

  dc.fillRect(viewport()->rect(), ToQColor(m_crBack));
  dc.setFont(*m_pFont);

  m_model.SetClientSize(viewport()->width(), viewport()->height());
  m_model.UpdateVerticalRange();
  // A text loaded again keeps the caret's line, where the line is still there.
  if (const int line = newContent && doc ? doc->TakeReloadLine() : -1; line > 0 && m_model.LineCount() > 0) {
    m_model.m_nCaretRow = std::min(line, m_model.LineCount() - 1);
    m_model.UpdateCaret();
    m_model.m_nRememberX = m_model.m_ptCaret.x();
    m_model.TakeEffects();
  }
  const auto [first, end] = m_model.VisibleLines();
  // The horizontal range follows the widest line seen: the longest one at first, then
  // every line that comes into sight, so a line made wide by tabs is reached to its end.
  // A huge line is measured only in part (up to what is in sight), its width extrapolated
  // until it is measured to its end.
  auto noteWidth = [this](int row, int64_t seen) {
    bool exact = false;
    const int64_t width = m_layout.EstimatedWidth(row, m_model.Line(row), WIDTH_BUDGET, seen, exact);
    m_model.NoteLineWidth(row, width, exact);
  };
  if (newContent || remeasure) {
    m_model.ForgetWidths();
    const int longest = doc ? doc->m_nLongestLine : 0;
    if (longest < m_model.LineCount()) noteWidth(longest, 0);
  }
  const int64_t seen = m_model.HorizontalOffset() + viewport()->width();
  for (int row = first; row < end; ++row) noteWidth(row, seen);
  m_model.UpdateHorizontalRange();
  for (int row = first; row < end; ++row) PaintLine(dc, row);

  SyncScrollBars();

  // The status bar is another window: refresh it once this paint is over.
  if (!m_bStatusPending) {
    m_bStatusPending = true;
    QTimer::singleShot(0, this, [this] {
      m_bStatusPending = false;
      UpdateRowColStatus();
    });
  }
  m_bMetricsDirty = false;
  if (doc) doc->m_bNewContent = false;

  const int* old = m_model.m_selPainted;
  PaintSelection(dc, old[0], old[1], old[2], old[3], false);
  PaintSelection(dc, m_model.m_nAnchorCol, m_model.m_nAnchorRow, m_model.m_nEndCol, m_model.m_nEndRow, true);
  m_model.m_selPainted[0] = m_model.m_nAnchorCol;
  m_model.m_selPainted[1] = m_model.m_nAnchorRow;
  m_model.m_selPainted[2] = m_model.m_nEndCol;
  m_model.m_selPainted[3] = m_model.m_nEndRow;
  m_model.TakeEffects();

  if (m_bCaretCreated && m_bCaretOn && hasFocus() && m_model.LineCount() > 0) {
    dc.setCompositionMode(QPainter::CompositionMode_Difference);
    dc.fillRect(CaretRect(), Qt::white);
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
}

void CQuorvinView::DrawPiece(QPainter& dc, int row, size_t from, size_t to, COLORREF text, COLORREF back) {
  if (row < 0 || m_model.LineCount() == 0) return;
  const int h = m_model.m_nLineHeight;
  const int64_t hoff = m_model.HorizontalOffset();
  const int y = ClampToInt(int64_t(h) * (row - m_model.FirstVisibleLine()));
  const QColor textColor = ToQColor(text), backColor = ToQColor(back);
  dc.save();
  dc.setClipRect(QRect(0, y, viewport()->width(), h), Qt::IntersectClip);
  dc.setPen(textColor);
  m_layout.ForEachPiece(row, m_model.Line(row), from, to, hoff, hoff + viewport()->width(),
                        [&](int64_t x, int width, const QString& piece) {
                          const int left = ClampToInt(x - hoff);
                          // A wide tab cell is filled only as far as the window reaches.
                          const int right = ClampToInt(std::min<int64_t>(x + width - hoff, viewport()->width() + 1));
                          dc.fillRect(QRect(left, y, right - left, h), backColor);
                          if (!piece.isEmpty()) dc.drawText(QPoint(left, y + m_nBaseline), piece);
                        });
  dc.restore();
}

void CQuorvinView::PaintLine(QPainter& dc, int row) {
  DrawPiece(dc, row, 0, m_model.Line(row).size(), m_crText, m_crBack);
}

void CQuorvinView::PaintSelection(QPainter& dc, int c1, int r1, int c2, int r2, bool bHighlight) {
  for (const LinePiece& piece : m_model.RangePieces(c1, r1, c2, r2))
    DrawPiece(dc, piece.nRow, piece.nFrom, piece.nTo, bHighlight ? m_crBack : m_crText, bHighlight ? m_crText : m_crBack);
}

QRect CQuorvinView::CaretRect() const {
  return QRect(m_model.m_ptCaret.x(), m_model.m_ptCaret.y(), 2, m_model.m_nLineHeight);
}

QRect CQuorvinView::PieceRect(const LinePiece& piece) {
  // Within a pixel either side of the window: glyphs may reach past their cell.
  const int64_t w = viewport()->width();
  const int64_t x0 = std::clamp<int64_t>(m_model.TextPos(SaturateToInt(piece.nFrom), piece.nRow).x() - 1, -1, w + 1);
  const int64_t x1 = std::clamp<int64_t>(m_model.TextPos(SaturateToInt(piece.nTo), piece.nRow).x() + 2, -1, w + 1);
  const int y = m_model.TextPos(0, piece.nRow).y();
  return QRect(int(x0), y, int(x1 - x0), m_model.m_nLineHeight);
}

// ---------------------------------------------------------------- effects

void CQuorvinView::SyncClientSize() {
  m_model.m_nClientWidth = viewport()->width();
  m_model.m_nClientHeight = viewport()->height();
}

void CQuorvinView::SyncScrollBars() {
  m_bSyncingBars = true;
  const CScrollAxis* axes[2] = {&m_model.m_vert, &m_model.m_horz};
  QScrollBar* bars[2] = {verticalScrollBar(), horizontalScrollBar()};
  for (int i = 0; i < 2; ++i) {
    bars[i]->setRange(0, axes[i]->nMax);
    bars[i]->setPageStep(std::max(axes[i]->nPage, 1));
    bars[i]->setSingleStep(1);
    bars[i]->setValue(axes[i]->nPos);
  }
  m_bSyncingBars = false;
}

void CQuorvinView::ApplyEffects() {
  CTextModel::Effects e = m_model.TakeEffects();
  if (e.bVertBar || e.bHorzBar) SyncScrollBars();
  if (e.bRepaintAll) {
    viewport()->update();
  } else {
    for (const SelectionPaint& p : e.paints)
      for (const LinePiece& piece : m_model.RangePieces(p.nCol1, p.nRow1, p.nCol2, p.nRow2))
        viewport()->update(PieceRect(piece));
  }
  if (e.bCaretMoved) {
    viewport()->update(m_rcCaretShown);
    m_rcCaretShown = CaretRect();
    viewport()->update(m_rcCaretShown);
    m_bCaretOn = true;
    if (hasFocus()) m_caretTimer.start();
  }
}

void CQuorvinView::UpdateRowColStatus() {
  CFrameServices* frame = AfxGetFrameServices();
  if (!frame || frame->GetRightView() != this) return;
  if (m_model.LineCount() == 0) {
    frame->SetInfoPanesDisabled();
    return;
  }
  const CQuorvinApp* app = AfxGetQuorvinApp();
  const auto [row, col] = m_model.RowColTexts(app && app->m_bJapanese);
  // Every paint asks again (the caret blinks): leave panes alone that already show this.
  if (frame->StatusPane(1) && frame->StatusPane(1)->isEnabled() && frame->GetStatusText(1) == row && frame->GetStatusText(2) == col) return;
  frame->SetInfoPanes(row, col);
}

// ---------------------------------------------------------------- input

void CQuorvinView::keyPressEvent(QKeyEvent* e) {
  const TextKey key = KeyOf(e->key());
  if (e->isAutoRepeat() && (key == TextKey::Shift || key == TextKey::Ctrl)) return;
  SyncClientSize();
  m_model.OnKeyDown(key);
  UpdateRowColStatus();
  ApplyEffects();
  if (key == TextKey::Other) e->ignore();
}

void CQuorvinView::keyReleaseEvent(QKeyEvent* e) {
  if (e->isAutoRepeat()) return;
  m_model.OnKeyUp(KeyOf(e->key()));
  ApplyEffects();
}

void CQuorvinView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  SyncClientSize();
  m_model.OnLButtonDown(e->position().toPoint());
  if (m_model.LineCount() > 0) UpdateRowColStatus();
  ApplyEffects();
}

void CQuorvinView::mouseMoveEvent(QMouseEvent* e) {
  // Only a plain drag with the left button selects, and only inside the window.
  const QPoint pt = e->position().toPoint();
  if (e->buttons() != Qt::LeftButton || e->modifiers() != Qt::NoModifier || !viewport()->rect().contains(pt)) return;
  SyncClientSize();
  m_model.OnMouseMove(pt);
  ApplyEffects();
}

void CQuorvinView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) ShowContextMenu(e->globalPosition().toPoint());
}

// The second press of a double click does not move the caret.
void CQuorvinView::mouseDoubleClickEvent(QMouseEvent*) {}

void CQuorvinView::contextMenuEvent(QContextMenuEvent* e) { e->accept(); }

void CQuorvinView::wheelEvent(QWheelEvent* e) {
  const QPoint delta = e->angleDelta();
  // A sideways wheel, or the start or end of a touch-pad gesture, is not a notch.
  if (delta.y() == 0 && (delta.x() != 0 || e->phase() != Qt::NoScrollPhase)) {
    e->ignore();
    return;
  }
  SyncClientSize();
  m_model.OnMouseWheel(delta.y());
  ApplyEffects();
  e->accept();
}

void CQuorvinView::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  m_bCaretOn = true;
  m_caretTimer.start();
  viewport()->update(CaretRect());
}

void CQuorvinView::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  // The key-up of a Ctrl held while the focus leaves never arrives here.
  m_model.m_bCtrlDown = false;
  m_caretTimer.stop();
  viewport()->update(CaretRect());
}

// Scrolling is the view's own arithmetic; the bars only show it.
void CQuorvinView::scrollContentsBy(int, int) {}

void CQuorvinView::OnScrollAction(bool bVertical, int action) {
  if (m_bSyncingBars) return;
  QScrollBar* bar = bVertical ? verticalScrollBar() : horizontalScrollBar();
  ScrollCode code;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    default: return;
  }
  const int thumb = bar->sliderPosition();
  SyncClientSize();
  m_model.OnScroll(bVertical, code, thumb);
  ApplyEffects();
  // The bar goes on to take the slider position as its value: make it ours.
  bar->setSliderPosition((bVertical ? m_model.m_vert : m_model.m_horz).nPos);
}

void CQuorvinView::ShowContextMenu(const QPoint& globalPos) {
  CFrameServices* frame = AfxGetFrameServices();
  if (!frame) return;
  // Cut, Copy, Paste and Select All from Edit; First to Last from View's File menu.
  const std::unique_ptr<QMenu> edit = frame->CreatePopupFromMainMenu(1, frame->FrameWidget());
  const std::unique_ptr<QMenu> view = frame->CreatePopupFromMainMenu(2, frame->FrameWidget());
  QMenu menu(frame->FrameWidget());
  menu.setObjectName("textContextMenu");
  if (edit) {
    const QList<QAction*> items = edit->actions();
    for (int i : {2, 3, 4})
      if (i < items.size()) menu.addAction(items[i]);
    menu.addSeparator();
    if (items.size() > 6) menu.addAction(items[6]);
    menu.addSeparator();
  }
  if (view && view->actions().size() > 4)
    if (QMenu* file = view->actions()[4]->menu()) {
      const QList<QAction*> items = file->actions();
      for (int i = 0; i < 4 && i < items.size(); ++i) menu.addAction(items[i]);
    }
  menu.exec(globalPos);
}

// ---------------------------------------------------------------- commands

bool CQuorvinView::HandlesCommand(int nID) const {
  return nID == ID_EDIT_SELECT_ALL || nID == ID_EDIT_FIND || nID == ID_EDIT_REPEAT || nID == ID_EDIT_FIND_PREVIOUS ||
         (nID >= ID_VIEW_ENCODING_AUTO && nID <= ID_VIEW_ENCODING_LAST) || nID == ID_EDIT_COPY || nID == ID_VIEW_FONT || nID == ID_VIEW_FORECOLOR ||
         nID == ID_VIEW_BACKCOLOR;
}

bool CQuorvinView::OnUpdateCommand(CCmdUI& ui) {
  // Font and colours follow the frame's rule (a text on show).
  switch (ui.nID) {
    case ID_EDIT_SELECT_ALL: ui.Enable(m_model.LineCount() >= 2); return true;
    case ID_EDIT_COPY: ui.Enable(HasSelection()); return true;
    case ID_EDIT_FIND:
    case ID_EDIT_REPEAT:
    case ID_EDIT_FIND_PREVIOUS: ui.Enable(m_model.LineCount() > 0); return true;
    default: break;
  }
  if (ui.nID >= ID_VIEW_ENCODING_AUTO && ui.nID <= ID_VIEW_ENCODING_LAST) {
    const int index = ui.nID - ID_VIEW_ENCODING_FIRST;
    const auto& list = CodePage::TextEncodings();
    const bool known = ui.nID == ID_VIEW_ENCODING_AUTO || (index >= 0 && static_cast<size_t>(index) < list.size());
    const int choice = GetDocument() ? GetDocument()->EncodingChoice() : 0;
    ui.Enable(known && GetDocument() && GetDocument()->m_strMediaPath.empty() && !GetDocument()->GetPathName().empty());
    ui.SetRadio(ui.nID == ID_VIEW_ENCODING_AUTO ? choice == 0 : known && list[static_cast<size_t>(index)].nCodePage == choice);
    return true;
  }
  return false;
}

void CQuorvinView::OnCommand(int nID) {
  switch (nID) {
    case ID_EDIT_COPY: CopySelection(); break;
    case ID_EDIT_SELECT_ALL:
      SyncClientSize();
      m_model.SelectAll();
      ApplyEffects();
      break;
    case ID_VIEW_FONT: PickFont(); break;
    case ID_EDIT_FIND: OpenFindBar(); break;
    case ID_EDIT_REPEAT: FindNext(true); break;
    case ID_EDIT_FIND_PREVIOUS: FindNext(false); break;
    case ID_VIEW_FORECOLOR: PickColor(false); break;
    case ID_VIEW_BACKCOLOR: PickColor(true); break;
    default:
      if (nID == ID_VIEW_ENCODING_AUTO) {
        ChooseEncoding(0);
      } else if (nID >= ID_VIEW_ENCODING_FIRST && nID <= ID_VIEW_ENCODING_LAST) {
        const auto& list = CodePage::TextEncodings();
        const size_t index = static_cast<size_t>(nID - ID_VIEW_ENCODING_FIRST);
        if (index < list.size()) ChooseEncoding(list[index].nCodePage);
      }
      break;
  }
}

// ---------------------------------------------------------------- find

void CQuorvinView::OpenFindBar() {
  if (!m_pFindBar) {
    const CQuorvinApp* app = AfxGetQuorvinApp();
    m_pFindBar = new CFindBar(app && app->m_bJapanese, this);
    connect(m_pFindBar, &CFindBar::FindRequested, this, [this](bool forward) { FindNext(forward); });
    connect(m_pFindBar, &CFindBar::Closed, this, [this] {
      if (GetDocument()) GetDocument()->CancelFind();
      m_findTimer.stop();
      LayoutFindBar();
      setFocus();
    });
  }
  // The selection, when it is on one line, is what to find.
  if (m_model.HasSelection() && m_model.m_nAnchorRow == m_model.m_nEndRow) m_pFindBar->Field()->setText(m_model.SelectedText());
  m_pFindBar->Open();
  LayoutFindBar();
}

void CQuorvinView::LayoutFindBar() {
  const int height = m_pFindBar && m_pFindBar->isVisible() ? m_pFindBar->sizeHint().height() : 0;
  setViewportMargins(0, 0, 0, height);
  if (height > 0) {
    const QRect vp = viewport()->geometry();
    m_pFindBar->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), height);
  }
}

void CQuorvinView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  LayoutFindBar();
}

void CQuorvinView::FindNext(bool bForward) {
  CQuorvinDoc* doc = GetDocument();
  if (!doc || m_model.LineCount() == 0) return;
  if (!m_pFindBar || m_pFindBar->Text().isEmpty()) {
    OpenFindBar();
    return;
  }
  FindQuery query;
  query.strNeedle = CodePage::FromQString(m_pFindBar->Text(), m_wCodePage);
  query.bMatchCase = m_pFindBar->MatchCase();
  query.bWholeWord = m_pFindBar->WholeWord();
  query.nCodePage = m_wCodePage;
  // Forwards from the selection's end, backwards from its start. The caret still at the
  // end of the last match counts as that match, as Shift (for Shift+F3) empties the
  // selection before the key arrives.
  int col1 = m_model.m_nAnchorCol, row1 = m_model.m_nAnchorRow, col2 = m_model.m_nEndCol, row2 = m_model.m_nEndRow;
  if (ComparePositions(col1, row1, col2, row2) > 0) {
    std::swap(col1, col2);
    std::swap(row1, row2);
  }
  if (m_lastMatch.bFound && m_model.m_nCaretRow == SaturateToInt(m_lastMatch.nLine) &&
      m_model.m_nCaretCol == SaturateToInt(m_lastMatch.nCol + m_lastMatch.nLength)) {
    row1 = row2 = m_model.m_nCaretRow;
    col1 = SaturateToInt(m_lastMatch.nCol);
    col2 = m_model.m_nCaretCol;
  }
  const int col = bForward ? col2 : col1;
  const int row = bForward ? row2 : row1;
  const size_t from = doc->m_arrLines.Start(static_cast<size_t>(row)) + static_cast<size_t>(std::max(col, 0));
  doc->StartFind(query, from, bForward);
  m_findTimer.start();
  PollFind();
}

void CQuorvinView::PollFind() {
  CQuorvinDoc* doc = GetDocument();
  if (!doc) return;
  const bool ja = AfxGetQuorvinApp() && AfxGetQuorvinApp()->m_bJapanese;
  FindMatch match;
  if (!doc->TakeFindResult(match)) {
    if (!doc->FindRunning()) m_findTimer.stop();
    else if (m_pFindBar) m_pFindBar->SetMessage(LoadResQString(IDS_FIND_SEARCHING, ja).arg(doc->FindProgress() / 10));
    return;
  }
  m_findTimer.stop();
  if (!m_pFindBar) return;
  if (!match.bFound) {
    m_pFindBar->SetMessage(LoadResQString(IDS_FIND_NOT_FOUND, ja));
    return;
  }
  m_pFindBar->SetMessage(match.bWrapped ? LoadResQString(IDS_FIND_WRAPPED, ja)
                                        : QString());
  // The match becomes the selection, the caret at its end.
  m_lastMatch = match;
  SyncClientSize();
  m_model.m_bScrollMode = false;
  m_model.m_nAnchorRow = m_model.m_nCaretRow = SaturateToInt(match.nLine);
  m_model.m_nAnchorCol = SaturateToInt(match.nCol);
  m_model.m_nCaretCol = SaturateToInt(match.nCol + match.nLength);
  m_model.m_bSelecting = true;
  m_model.UpdateCaret();
  m_model.m_bSelecting = false;
  m_model.m_nRememberX = m_model.m_ptCaret.x();
  UpdateRowColStatus();
  ApplyEffects();
}

void CQuorvinView::ReloadText() {
  CQuorvinDoc* doc = GetDocument();
  if (!doc) return;
  doc->SetReloadLine(m_model.m_nCaretRow);
  if (doc->ReloadText()) viewport()->update();
  else doc->SetReloadLine(-1);
}

void CQuorvinView::ChooseEncoding(int codePage) {
  CQuorvinDoc* doc = GetDocument();
  if (!doc) return;
  doc->SetEncodingChoice(codePage);
  // The font's character set follows a choice that has one.
  if (CQuorvinApp* app = AfxGetQuorvinApp()) {
    const int charSet = TextCodePage::CharSetFromCodePage(codePage);
    if (charSet >= 0) app->m_nFontCharSet = m_nFontCharSet = charSet;
  }
  ReloadText();
}

void CQuorvinView::CopySelection() {
  if (!m_model.HasSelection()) return;
  if (QClipboard* clipboard = QApplication::clipboard()) clipboard->setText(m_model.SelectedText());
}

void CQuorvinView::PickColor(bool bBack) {
  const QColor chosen = QColorDialog::getColor(ToQColor(bBack ? m_crBack : m_crText), this);
  if (!chosen.isValid()) return;
  const COLORREF cr = MakeRGB(chosen.red(), chosen.green(), chosen.blue());
  CQuorvinApp* app = AfxGetQuorvinApp();
  if (bBack) {
    m_crBack = cr;
    if (app) app->m_crBackColor = cr;
  } else {
    m_crText = cr;
    if (app) app->m_crTextColor = cr;
  }
  viewport()->repaint();
}

void CQuorvinView::PickFont() {
  const double dpi = viewport()->logicalDpiY() > 0 ? viewport()->logicalDpiY() : 96.0;
  QFont initial(*m_pFont);
  initial.setPointSizeF(m_pFont->pixelSize() * 72.0 / dpi);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, initial, this, QString(), QFontDialog::ScalableFonts);
  if (!ok) return;
  const int pixels = chosen.pixelSize() > 0 ? chosen.pixelSize()
                                            : std::max(1, static_cast<int>(std::lround(chosen.pointSizeF() * dpi / 72.0)));
  const std::string face = CodePage::FromQString(chosen.family());
  m_pFont = std::make_unique<QFont>(MakeViewFont(chosen, face, pixels, chosen.weight(), chosen.italic(),
                                                 chosen.underline(), chosen.strikeOut()));
  if (CQuorvinApp* app = AfxGetQuorvinApp()) {
    app->m_strFontName = face;
    app->m_nFontSize = pixels;
    app->m_bFontItalic = chosen.italic() ? 1 : 0;
    app->m_bFontUnderline = chosen.underline() ? 1 : 0;
    app->m_bFontStrikeOut = chosen.strikeOut() ? 1 : 0;
    app->m_nFontWeight = chosen.weight();
    app->m_nFontCharSet = m_nFontCharSet;
  }
  m_bMetricsDirty = true;
  viewport()->repaint();
}

// ---------------------------------------------------------------- scripting

void CQuorvinView::ContributeState(QJsonObject& state) const {
  QJsonObject text;
  text["caret"] = QJsonArray{m_model.m_nCaretCol, m_model.m_nCaretRow};
  text["anchor"] = QJsonArray{m_model.m_nAnchorCol, m_model.m_nAnchorRow};
  text["vpos"] = m_model.m_vert.nPos;
  text["hpos"] = m_model.m_horz.nPos;
  text["vmax"] = m_model.m_vert.nMax;
  text["hmax"] = m_model.m_horz.nMax;
  text["lineHeight"] = m_model.m_nLineHeight;
  text["topLine"] = m_model.FirstVisibleLine();
  const CQuorvinDoc* doc = GetDocument();
  text["encoding"] = QString::fromStdString(doc ? CodePage::IanaName(doc->m_nCodePage) : std::string());
  text["encodingChoice"] = QString::fromStdString(doc && doc->EncodingChoice() ? CodePage::IanaName(doc->EncodingChoice()) : std::string("Auto"));
  text["changedOnDisk"] = doc && doc->ChangedOnDisk();
  state["text"] = text;
}
