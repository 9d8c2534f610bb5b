#include "frame/QuorvinCombo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOptionComboBox>

#include "app/PathServices.h"
#include "frame/MainFrame.h"
#include "frame/OwnerDrawMenu.h"
#include "image/ImageGeometry.h"
#include "resources/Strings.h"

CQuorvinCombo::CQuorvinCombo(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  SetAccessibleTexts(this, IDS_ACC_ZOOM, IDS_ACC_ZOOM_DESC);
  SetAccessibleTexts(lineEdit(), IDS_ACC_ZOOM, IDS_ACC_ZOOM_DESC);
  setInsertPolicy(QComboBox::NoInsert);
  setFixedWidth(ZOOM_BOX_CX);
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  setMaxVisibleItems(20);
  // No completion: typing "50" must not turn into "5000%".
  setCompleter(nullptr);
  // The face name is kept as the program has always asked for it; the font matcher
  // substitutes the desktop's sans-serif face.
  m_pFont = QFont(QStringLiteral("MS Scans Serif"));
  m_pFont.setPointSize(12);
  setFont(m_pFont);
  ReadColours();
  FitWidth();
  setMouseTracking(true);
  lineEdit()->setMouseTracking(true);
  lineEdit()->installEventFilter(this);
  installEventFilter(this);
  m_timer.setInterval(10);
  connect(&m_timer, &QTimer::timeout, this, &CQuorvinCombo::OnTimer);
  connect(this, qOverload<int>(&QComboBox::activated), this, &CQuorvinCombo::OnSelChange);
}

CQuorvinCombo::~CQuorvinCombo() = default;

void CQuorvinCombo::FillList(const std::string& list) {
  m_strList = list;
  clear();
  for (const std::string& piece : SplitString(list, '\n'))
    if (!piece.empty()) addItem(QString::fromStdString(piece));
  if (count() > 0) setCurrentIndex(0);
  m_strSaved = currentText().toStdString();
  FitWidth();
}

void CQuorvinCombo::FitWidth() {
  // 70 pixels wide, unless the substituted face needs more room for the longest item.
  setMinimumWidth(0);
  setMaximumWidth(QWIDGETSIZE_MAX);
  setFixedWidth(std::max(ZOOM_BOX_CX, sizeHint().width()));
}

std::string CQuorvinCombo::Text() const { return currentText().toStdString(); }

void CQuorvinCombo::ReadColours() {
  const QPalette& pal = palette();
  m_crHilite = pal.color(QPalette::Light);
  m_crShadow = pal.color(QPalette::Dark);
  m_crFace = pal.color(QPalette::Button);
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
  m_cxButton = arrow.width() > 0 ? arrow.width() : style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

bool IsValidZoomText(const std::string& text) {
  static const QRegularExpression number(QStringLiteral("^\\s*(\\d+(\\.\\d*)?|\\.\\d+)\\s*%?\\s*$"));
  const QString t = QString::fromStdString(text);
  if (t.trimmed().compare(QStringLiteral("X%"), Qt::CaseInsensitive) == 0) return true;
  const QRegularExpressionMatch m = number.match(t);
  if (!m.hasMatch()) return false;
  const double value = m.captured(1).toDouble();
  return value >= ZOOM_TYPED_MIN && value <= ZOOM_TYPED_MAX;
}

void CQuorvinCombo::RedrawView() {
  m_strSaved = Text();
  if (CMainFrame* f = AfxGetMainFrame()) f->RedrawRightView(f->ViewKind());
}

bool CQuorvinCombo::SelectText(const std::string& text) {
  const int i = findText(QString::fromStdString(text));
  if (i < 0) return false;
  setCurrentIndex(i);
  setEditText(itemText(i));
  m_strSaved = text;
  return true;
}

void CQuorvinCombo::SettleZoomText() {
  if (IsValidZoomText(Text())) m_strSaved = Text();
  else RestoreZoomInForce();
}

void CQuorvinCombo::RestoreZoomInForce() {
  const QString saved = QString::fromStdString(m_strSaved);
  const int i = findText(saved);
  if (i >= 0) setCurrentIndex(i);
  setEditText(saved);
}

void CQuorvinCombo::OnSelChange(int index) {
  if (index < 0) return;
  setEditText(itemText(index));
  RedrawView();
}

// The keys the box answers itself, before normal dispatch and the window's accelerators.
static bool IsBoxKey(int key) {
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down: return true;
    default: return false;
  }
}

bool CQuorvinCombo::PreTranslateKey(int key) {
  if (!IsBoxKey(key)) return false;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // A zoom the view cannot take (negative, zero, not a number, beyond 5000%) is refused.
    if (!IsValidZoomText(Text())) {
      QApplication::beep();
      RestoreZoomInForce();
      return true;
    }
    RedrawView();
  } else if (key == Qt::Key_Escape) {
    // Back to the zoom in force; the view is not told.
    RestoreZoomInForce();
  }
  // Tab, Up and Down are swallowed: the focus and the selection stay.
  return true;
}

bool CQuorvinCombo::eventFilter(QObject* watched, QEvent* e) {
  if (watched == this || watched == lineEdit()) {
    switch (e->type()) {
      case QEvent::ShortcutOverride: {
        // The box sees these keys before the window's accelerators do.
        auto* k = static_cast<QKeyEvent*>(e);
        if (IsBoxKey(k->key())) {
          e->accept();
          return true;
        }
        break;
      }
      case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (PreTranslateKey(k->key())) return true;
        break;
      }
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        // The edit part takes the focus for the box.
        m_bHasFocus = e->type() == QEvent::FocusIn;
        update();
        break;
      case QEvent::MouseMove:
      case QEvent::Enter:
        if (watched == lineEdit()) StartTracking();
        break;
      case QEvent::MouseButtonPress:
        if (watched == lineEdit() && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) m_bLButtonDown = true;
        break;
      case QEvent::MouseButtonRelease:
        if (watched == lineEdit() && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
          m_bLButtonDown = false;
          update();
        }
        break;
      default: break;
    }
  }
  return QComboBox::eventFilter(watched, e);
}

bool CQuorvinCombo::event(QEvent* e) {
  if (e->type() == QEvent::Enter) StartTracking();
  return QComboBox::event(e);
}

bool CQuorvinCombo::CursorInside() const {
  return QRect(mapToGlobal(QPoint(0, 0)), size()).contains(QCursor::pos());
}

void CQuorvinCombo::StartTracking() {
  if (!m_bFlat || !CursorInside()) return;
  if (!m_timer.isActive()) m_timer.start();
  OnTimer();
}

void CQuorvinCombo::OnTimer() {
  if (m_bLButtonDown) {
    m_timer.stop();
    if (m_bPainted) {
      m_bPainted = false;
      update();
    }
  } else if (!CursorInside() && !m_bHasFocus) {
    m_timer.stop();
    if (m_bPainted) {
      m_bPainted = false;
      update();
    }
  } else if (!m_bPainted) {
    m_bPainted = true;
    update();
  }
}

int CQuorvinCombo::FrameKind() const {
  if (m_bLButtonDown) return 3;
  return (m_bHasFocus || CursorInside()) ? 2 : 1;
}

void CQuorvinCombo::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) m_bLButtonDown = true;
  QComboBox::mousePressEvent(e);
}

void CQuorvinCombo::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    m_bLButtonDown = false;
    update();
  }
  QComboBox::mouseReleaseEvent(e);
}

void CQuorvinCombo::mouseMoveEvent(QMouseEvent* e) {
  StartTracking();
  QComboBox::mouseMoveEvent(e);
}

void CQuorvinCombo::hidePopup() {
  // The button's release may land in the list, not in the box.
  m_bLButtonDown = false;
  QComboBox::hidePopup();
  update();
}

void CQuorvinCombo::focusInEvent(QFocusEvent* e) {
  m_bHasFocus = true;
  QComboBox::focusInEvent(e);
  update();
}

void CQuorvinCombo::focusOutEvent(QFocusEvent* e) {
  m_bHasFocus = false;
  QComboBox::focusOutEvent(e);
  update();
}

void CQuorvinCombo::changeEvent(QEvent* e) {
  QComboBox::changeEvent(e);
  if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange) ReadColours();
}

void CQuorvinCombo::paintEvent(QPaintEvent* e) {
  QComboBox::paintEvent(e);
  if (!m_bFlat) return;
  QPainter p(this);
  const int kind = FrameKind();
  if (kind == 3) DrawCombo(p, 3, m_crShadow, m_crHilite);
  else if (kind == 2) DrawCombo(p, 2, m_crShadow, m_crHilite);
  else DrawCombo(p, 1, m_crFace, m_crFace);
}

void CQuorvinCombo::DrawCombo(QPainter& p, int kind, const QColor& topLeft, const QColor& bottomRight) {
  QRect r = rect();
  Draw3dRect(p, r, topLeft, bottomRight);
  r.adjust(1, 1, -1, -1);
  const QColor inner = isEnabled() ? m_crFace : m_crHilite;
  Draw3dRect(p, r, inner, inner);
  // The drop-down button area.
  r.adjust(1, 1, -1, -1);
  r.setLeft(r.right() + 1 - m_cxButton);
  Draw3dRect(p, r, m_crFace, m_crFace);
  r.adjust(1, 1, -1, -1);
  Draw3dRect(p, r, m_crFace, m_crFace);
  if (!isEnabled()) return;
  r.adjust(0, -1, 0, 1);
  switch (kind) {
    case 1:
      Draw3dRect(p, r, m_crHilite, m_crHilite);
      r.setLeft(r.left() - 1);
      Draw3dRect(p, r, m_crHilite, m_crHilite);
      break;
    case 2: Draw3dRect(p, r, m_crHilite, m_crShadow); break;
    case 3:
      r.translate(1, 1);
      Draw3dRect(p, r, m_crShadow, m_crHilite);
      break;
    default: break;
  }
}

bool CQuorvinCombo::StepZoom(int nID) {
  const int current = currentIndex();
  const bool typed = current < 0 || currentText() != itemText(current);
  const ZoomStep step = DecideZoomStep(nID, typed ? -1 : current, count(), typed, currentText().toStdString());
  if (step.kind == ZoomStep::Nothing) return false;
  int index = step.index;
  if (step.kind == ZoomStep::SelectText) {
    std::vector<std::string> entries;
    for (int i = 0; i < count(); ++i) entries.push_back(itemText(i).toStdString());
    index = FindZoomEntry(entries, step.text);
  }
  if (index < 0 || index >= count()) return false;
  setCurrentIndex(index);
  setEditText(itemText(index));
  m_strSaved = Text();
  return true;
}
