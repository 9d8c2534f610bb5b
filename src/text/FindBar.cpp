#include "text/FindBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "resources/Strings.h"

CFindBar::CFindBar(bool bJapanese, QWidget* parent) : QWidget(parent) {
  setObjectName("findBar");
  setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  m_pEdit = new QLineEdit(this);
  m_pEdit->setObjectName("findText");
  m_pEdit->installEventFilter(this);
  m_pCase = new QCheckBox(LoadResQString(IDS_FIND_MATCH_CASE, bJapanese), this);
  m_pCase->setObjectName("findMatchCase");
  m_pWord = new QCheckBox(LoadResQString(IDS_FIND_WHOLE_WORD, bJapanese), this);
  m_pWord->setObjectName("findWholeWord");
  auto* next = new QToolButton(this);
  next->setObjectName("findNext");
  next->setText(LoadResQString(IDS_FIND_NEXT, bJapanese));
  auto* previous = new QToolButton(this);
  previous->setObjectName("findPrevious");
  previous->setText(LoadResQString(IDS_FIND_PREVIOUS, bJapanese));
  auto* close = new QToolButton(this);
  close->setObjectName("findClose");
  close->setText(QStringLiteral("\u00D7"));
  m_pMessage = new QLabel(this);
  m_pMessage->setObjectName("findMessage");
  auto* label = new QLabel(LoadResQString(IDS_FIND_LABEL, bJapanese), this);
  label->setBuddy(m_pEdit);
  // Names and descriptions for screen readers.
  const struct {
    QWidget* w;
    int name, description;
  } names[] = {
      {m_pEdit, IDS_FIND_LABEL, IDS_FIND_TEXT_DESC},         {m_pCase, IDS_FIND_MATCH_CASE, IDS_FIND_MATCH_CASE_DESC},
      {m_pWord, IDS_FIND_WHOLE_WORD, IDS_FIND_WHOLE_WORD_DESC}, {next, IDS_FIND_NEXT, IDS_FIND_NEXT_DESC},
      {previous, IDS_FIND_PREVIOUS, IDS_FIND_PREVIOUS_DESC}, {close, IDS_FIND_CLOSE, IDS_FIND_CLOSE_DESC},
  };
  for (const auto& n : names) {
    n.w->setAccessibleName(LoadResQString(n.name, bJapanese).remove(':'));
    n.w->setAccessibleDescription(LoadResQString(n.description, bJapanese));
  }
  close->setToolTip(close->accessibleDescription());
  layout->addWidget(label);
  layout->addWidget(m_pEdit, 1);
  layout->addWidget(previous);
  layout->addWidget(next);
  layout->addWidget(m_pCase);
  layout->addWidget(m_pWord);
  layout->addWidget(m_pMessage, 1);
  layout->addWidget(close);
  connect(next, &QToolButton::clicked, this, [this] { Q_EMIT FindRequested(true); });
  connect(previous, &QToolButton::clicked, this, [this] { Q_EMIT FindRequested(false); });
  connect(close, &QToolButton::clicked, this, [this] {
    hide();
    Q_EMIT Closed();
  });
}

QString CFindBar::Text() const { return m_pEdit->text(); }
bool CFindBar::MatchCase() const { return m_pCase->isChecked(); }
bool CFindBar::WholeWord() const { return m_pWord->isChecked(); }
void CFindBar::SetMessage(const QString& text) { m_pMessage->setText(text); }

void CFindBar::Open() {
  show();
  m_pEdit->setFocus(Qt::ShortcutFocusReason);
  m_pEdit->selectAll();
}

bool CFindBar::eventFilter(QObject* watched, QEvent* event) {
  // Enter finds (with Shift backwards) and Escape closes, before the field sees them.
  if (watched == m_pEdit && event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event))) return true;
  return QWidget::eventFilter(watched, event);
}

void CFindBar::keyPressEvent(QKeyEvent* e) {
  if (!HandleKey(e)) QWidget::keyPressEvent(e);
}

bool CFindBar::HandleKey(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: Q_EMIT FindRequested(!(e->modifiers() & Qt::ShiftModifier)); return true;
    case Qt::Key_Escape:
      hide();
      Q_EMIT Closed();
      return true;
    default: return false;
  }
}
