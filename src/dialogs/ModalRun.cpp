#include "dialogs/ModalRun.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include "app/MessageBox.h"

namespace {

// Restarts the idle timer on every key or mouse press the application receives.
class CInputWatch : public QObject {
public:
  explicit CInputWatch(QTimer& timer) : m_timer(timer) { qApp->installEventFilter(this); }
  ~CInputWatch() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress) m_timer.start();
    return false;
  }

private:
  QTimer& m_timer;
};

}  // namespace

int ExecModal(QDialog& dialog, int idleMs) {
  if (!g_bUnattended) return dialog.exec();
  QTimer idle;
  idle.setSingleShot(true);
  idle.setInterval(idleMs);
  QPointer<QDialog> guard(&dialog);
  QObject::connect(&idle, &QTimer::timeout, &dialog, [guard] {
    if (guard) guard->reject();
  });
  CInputWatch watch(idle);
  idle.start();
  return dialog.exec();
}
