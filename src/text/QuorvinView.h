#pragma once
// The text view: the document's lines in the program's own renderer, with one font, two
// colours, tab stops, both scroll bars, a caret and a selection that can be copied.

#include <QAbstractScrollArea>
#include <QFont>
#include <QTimer>
#include <memory>

#include "app/Settings.h"
#include "frame/ViewBase.h"
#include "text/LineLayout.h"
#include "text/TextFind.h"
#include "text/TextModel.h"

class QPainter;
class CFindBar;

class CQuorvinView : public QAbstractScrollArea, public CQuorvinViewBase {
  Q_OBJECT
public:
  explicit CQuorvinView(CQuorvinDoc* pDoc, QWidget* parent = nullptr);
  ~CQuorvinView() override;

  QWidget* Widget() override { return this; }
  void OnInitialUpdate() override;
  void OnShow(const std::string&) override { OnInitialUpdate(); }
  void ContributeState(QJsonObject& state) const override;

  // Select All is the view's own; font and colours come forwarded from the frame.
  bool HandlesCommand(int nID) const override;
  void OnCommand(int nID) override;
  bool OnUpdateCommand(CCmdUI& ui) override;

  // True when some text is selected (the frame's Copy rule).
  bool HasSelection() const { return m_model.HasSelection(); }
  // Copies the selection to the clipboard as text.
  void CopySelection();
  // Loads the shown file again, the caret staying on its line.
  void ReloadText();
  // Shows the file in another encoding (0: the one found out).
  void ChooseEncoding(int codePage);
  // The find bar, opened with Ctrl+F (nullptr before).
  CFindBar* FindBar() const { return m_pFindBar; }
  // Finds the bar's text after (or before) the selection, off this thread.
  void FindNext(bool bForward);

  void ResetView();
  void CreateViewFont();
  // The view's font from a face and the other six font settings.
  // How the view measures text in a font: a piece as a whole, and one character's
  // advance where the characters of its script stand side by side.
  static CLineLayout::Measure TextMeasure(const QFont& font, const QPaintDevice* device);
  static CLineLayout::Advance GlyphAdvance(const QFont& font, const QPaintDevice* device);
  static QFont MakeViewFont(const QFont& base, const std::string& face, int pixelSize, int weight, bool italic,
                            bool underline, bool strikeOut);

  // For the frame and the tests.
  const CTextModel& Model() const { return m_model; }
  CTextModel& Model() { return m_model; }
  const QFont& ViewFont() const { return *m_pFont; }
  int AveCharWidth() const { return m_nAveCharWidth; }
  int CodePage() const { return m_wCodePage; }
  COLORREF TextColor() const { return m_crText; }
  COLORREF BackColor() const { return m_crBack; }

protected:
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void OnDraw(QPainter& dc);
  void MeasureMetrics();
  void PaintLine(QPainter& dc, int row);
  void PaintSelection(QPainter& dc, int c1, int r1, int c2, int r2, bool bHighlight);
  void DrawPiece(QPainter& dc, int row, size_t from, size_t to, COLORREF text, COLORREF back);
  void OnScrollAction(bool bVertical, int action);
  // Applies what the last event did: scroll bars, repaints, the caret.
  void ApplyEffects();
  void SyncScrollBars();
  void SyncClientSize();
  void UpdateRowColStatus();
  void ShowContextMenu(const QPoint& globalPos);
  void PickColor(bool bBack);
  void PickFont();
  QRect CaretRect() const;
  void OpenFindBar();
  void LayoutFindBar();
  void PollFind();
  QRect PieceRect(const LinePiece& piece);

  // Appearance.
  std::unique_ptr<QFont> m_pFont;
  int m_nFontCharSet = 128;
  COLORREF m_crText = 0;
  COLORREF m_crBack = 0;
  int m_nTabSize = 4;
  int m_nAveCharWidth = 0;
  int m_wCodePage = 932;
  bool m_bMetricsDirty = true;
  int m_nBaseline = 0;

  CLineLayout m_layout;
  CTextModel m_model;

  bool m_bCaretCreated = false;
  bool m_bCaretOn = true;
  QRect m_rcCaretShown;
  QTimer m_caretTimer;
  bool m_bSyncingBars = false;
  bool m_bStatusPending = false;
  CFindBar* m_pFindBar = nullptr;
  FindMatch m_lastMatch;
  QTimer m_findTimer;
};
