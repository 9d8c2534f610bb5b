#include "frame/ScriptRunner.h"

#include <QAbstractEventDispatcher>
#include <QAbstractButton>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeySequence>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QStatusBar>
#include <QToolBar>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <QKeyEvent>
#include <QPointer>

#include "app/FileTypes.h"
#include "app/MessageBox.h"
#include "app/PathServices.h"
#include "app/QuorvinApp.h"
#include "convert/ConvertCommand.h"
#include "frame/CommandRouter.h"
#include "frame/CommandTable.h"
#include "frame/MainFrame.h"
#include "frame/ViewBase.h"
#include "platform/codepage/CodePage.h"
#include "text/QuorvinDoc.h"
#include "thumbs/ThumbnailPool.h"
#include "tree/LeftView.h"

// ---------------------------------------------------------------- command line

namespace {

// The first path opens; the others are listed as ignored.
void AddPath(CommandLine& cl, const std::string& arg) {
  // A file manager may hand over a file:// URI instead of a path.
  const std::string path = AbsolutePath(PathFromFileUri(arg).value_or(arg));
  if (cl.file.empty()) cl.file = path;
  else cl.ignored.push_back(path);
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  // Arguments stay the bytes they were given: a path need not be valid in the code page.
  CommandLine cl;
  using A = CommandLine::Action;
  static const std::pair<std::string, A::Kind> valued[] = {
      {"--geometry", A::Geometry}, {"--command", A::Command}, {"--key", A::Key},
      {"--select", A::Select},     {"--wait-ms", A::WaitMs},  {"--state", A::State},
      {"--screenshot", A::Screenshot},
  };
  bool optionsEnded = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // After "--" every argument is a path, whatever it looks like.
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded) {
      AddPath(cl, arg);
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      cl.bHelp = true;
      continue;
    }
    if (arg == "--version") {
      cl.bVersion = true;
      continue;
    }
    bool matched = false;
    for (const auto& [name, kind] : valued) {
      std::string value;
      if (arg == name) {
        if (i + 1 >= args.size()) {
          cl.error = name + " needs a value";
          return cl;
        }
        value = args[++i];
      } else if (arg.rfind(name + "=", 0) == 0) {
        value = arg.substr(name.size() + 1);
      } else {
        continue;
      }
      matched = true;
      if (kind == A::Select) value = AbsolutePath(value);
      cl.actions.push_back({kind, value});
      break;
    }
    if (matched) continue;
    if (arg.rfind("--", 0) == 0) {
      cl.error = "unknown option " + arg;
      return cl;
    }
    AddPath(cl, arg);
  }
  return cl;
}

std::string CommandLineHelp() {
  return "Usage: quorvin [options] [--] [path]\n"
         "Starts Quorvin, optionally with a file or folder.\n\n"
         "Scripting options, run in order once start-up is idle:\n"
         "  --geometry WxH     window size for this run (not stored)\n"
         "  --command ID       run a command by number through the routing (repeatable)\n"
         "  --key SEQ          send a key sequence such as Ctrl+Shift+Left (repeatable)\n"
         "  --select PATH      point the explorer tree at a path\n"
         "  --wait-ms N        let the program run for N milliseconds\n"
         "  --state FILE       write the program's state as JSON\n"
         "  --screenshot FILE  write a PNG of the main window\n"
         "  --help, --version\n\n" +
         ConvertCommandHelp();
}

// ---------------------------------------------------------------- the run

CScriptRunner::CScriptRunner(const CommandLine& cmdLine) : m_cmdLine(cmdLine) {}

void CScriptRunner::Start() { QTimer::singleShot(0, this, &CScriptRunner::Step); }

void CScriptRunner::SettleEvents() {
  // Run events until nothing is left, bounded so a busy view cannot hold the script.
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < 50 && t.elapsed() < 2000; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents)) {
      if (i > 2) break;
    }
  }
  // Thumbnails of the cells in sight and near them are part of what a step shows.
  while (CThumbnailPool::Instance().Busy() > 0 && t.elapsed() < 20000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void CScriptRunner::Fail(const std::string& message) {
  std::fprintf(stderr, "quorvin: %s\n", message.c_str());
  m_bFailed = true;
  m_nNext = m_cmdLine.actions.size();
}

void CScriptRunner::Step() {
  if (m_bFinished) return;
  // Delivering a key runs events; the next action waits for the key to be done, unless the
  // key opened a dialog that the next actions are to answer.
  if (m_bKeysRunning && QApplication::activeModalWidget() == m_pKeysModal) {
    QTimer::singleShot(20, this, &CScriptRunner::Step);
    return;
  }
  // An action that opened a modal dialog is still running: go on from inside its loop,
  // so that a following --key can answer the dialog.
  if (m_nDepth > 0 && !QApplication::activeModalWidget()) {
    QTimer::singleShot(20, this, &CScriptRunner::Step);
    return;
  }
  if (m_nNext >= m_cmdLine.actions.size()) {
    if (m_nDepth > 0) {
      // The script is over but a dialog one of its actions opened is still up, and nobody is
      // left to answer it: cancel it so the run can end normally.
      if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        else modal->close();
      }
      QTimer::singleShot(20, this, &CScriptRunner::Step);
      return;
    }
    m_bFinished = true;
    CQuorvinApp* app = AfxGetQuorvinApp();
    if (m_bFailed && app) app->m_nExitCode = 2;
    if (CMainFrame* f = AfxGetMainFrame()) f->close();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return;
  }
  const CommandLine::Action action = m_cmdLine.actions[m_nNext++];
  ++m_nDepth;
  QTimer::singleShot(50, this, &CScriptRunner::Step);
  if (!RunAction(action)) m_nNext = m_cmdLine.actions.size();
  SettleEvents();
  --m_nDepth;
}

bool CScriptRunner::RunAction(const CommandLine::Action& a) {
  CMainFrame* frame = AfxGetMainFrame();
  switch (a.kind) {
    case CommandLine::Action::Geometry: {
      int w = 0, h = 0;
      if (std::sscanf(a.value.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
        Fail("--geometry wants WxH, got '" + a.value + "'");
        return false;
      }
      if (frame) {
        // This run only: the stored size stays as it was.
        AfxGetQuorvinApp()->m_bKeepStoredSize = true;
        frame->showNormal();
        frame->resize(w, h);
      }
      return true;
    }
    case CommandLine::Action::Command: {
      bool ok = false;
      const int id = QString::fromStdString(a.value).toInt(&ok, 0);
      if (!ok) {
        Fail("--command wants a command number, got '" + a.value + "'");
        return false;
      }
      if (frame) frame->ExecuteCommand(id);
      return true;
    }
    case CommandLine::Action::Key: {
      const bool wasRunning = m_bKeysRunning;
      const QPointer<QWidget> wasModal = m_pKeysModal;
      m_bKeysRunning = true;
      m_pKeysModal = QApplication::activeModalWidget();
      const bool sent = SendKeys(a.value);
      m_bKeysRunning = wasRunning;
      m_pKeysModal = wasModal;
      if (!sent) {
        Fail("--key: cannot read the key sequence '" + a.value + "'");
        return false;
      }
      return true;
    }
    case CommandLine::Action::Select:
      if (frame) frame->ShowPathOrNearestInTree(a.value);
      return true;
    case CommandLine::Action::WaitMs: {
      bool ok = false;
      const int ms = QString::fromStdString(a.value).toInt(&ok);
      if (!ok || ms < 0) {
        Fail("--wait-ms wants a number of milliseconds, got '" + a.value + "'");
        return false;
      }
      QElapsedTimer t;
      t.start();
      while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      return true;
    }
    case CommandLine::Action::State: {
      QFile f(QString::fromStdString(a.value));
      const QByteArray json = QJsonDocument(BuildState()).toJson(QJsonDocument::Indented);
      if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(json) != json.size()) {
        Fail("--state: cannot write " + a.value);
        return false;
      }
      return true;
    }
    case CommandLine::Action::Screenshot: {
      QWidget* target = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                          : static_cast<QWidget*>(frame);
      if (!target) return true;
      const QPixmap shot = target->grab();
      if (!shot.save(QString::fromStdString(a.value), "PNG")) {
        Fail("--screenshot: cannot write " + a.value);
        return false;
      }
      return true;
    }
  }
  return true;
}

namespace {

// The text a key types: printable keys without Ctrl, Alt or Meta.
QString KeyText(int key, Qt::KeyboardModifiers mods) {
  if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return QStringLiteral("\r");
  if (key == Qt::Key_Tab) return QStringLiteral("\t");
  if (key < Qt::Key_Space || key > Qt::Key_AsciiTilde) return {};
  const QChar c(key);
  return mods & Qt::ShiftModifier ? QString(c.toUpper()) : QString(c.toLower());
}

}  // namespace

bool CScriptRunner::SendKeys(const std::string& sequence) {
  const QKeySequence seq(QString::fromStdString(sequence), QKeySequence::PortableText);
  if (seq.isEmpty() || seq[0].key() == Qt::Key_unknown) return false;
  CMainFrame* frame = AfxGetMainFrame();
  // Keys go to the active window once there is one, and to a dialog an action opened once it
  // is the active one: a dialog just shown may not be yet, and its keys would reach the frame.
  QElapsedTimer t;
  t.start();
  for (;;) {
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* top = modal ? modal : frame;
    const bool ready = modal ? QApplication::activeWindow() == modal->window() : QApplication::activeWindow() != nullptr;
    if (!top || ready || t.elapsed() >= 10000) break;
    top->activateWindow();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  // A dialog just opened takes the keys once the window system has made it active and its
  // focus widget has the keyboard; on a slow machine that comes some time after it is shown.
  const auto dialogReady = [] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return true;
    const QWidget* focus = QApplication::focusWidget();
    return QApplication::activeWindow() == modal && focus && focus->window() == modal;
  };
  while (!dialogReady() && t.elapsed() < 3000) {
    QApplication::activeModalWidget()->activateWindow();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  for (int i = 0; i < seq.count(); ++i) {
    const QKeyCombination combo = seq[i];
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    if (!target) target = frame;
    if (!target) return false;
    // Delivered as the window system would: shortcuts first (a key press that does not come
    // from the window system is offered to the shortcuts before the widget), then the
    // focused widget, then the release.
    const Qt::KeyboardModifiers mods = combo.keyboardModifiers();
    const QString text = KeyText(combo.key(), mods);
    QPointer<QWidget> receiver(target);
    QKeyEvent press(QEvent::KeyPress, combo.key(), mods, text);
    QCoreApplication::sendEvent(receiver, &press);
    if (!receiver) receiver = QApplication::focusWidget();
    if (receiver) {
      QKeyEvent release(QEvent::KeyRelease, combo.key(), mods, text);
      QCoreApplication::sendEvent(receiver, &release);
    }
    QCoreApplication::processEvents();
  }
  return true;
}

namespace {

// Shown when its page is: a page of a tab widget other than the current one counts as shown.
bool ShownOnSomePage(const QWidget* w, const QWidget* dialog) {
  for (; w && w != dialog; w = w->parentWidget())
    if (w->isHidden() && !qobject_cast<QStackedWidget*>(w->parentWidget())) return false;
  return true;
}

// The dialog on top: its caption and every text it shows (tab titles, labels, buttons,
// group titles), in the order of its widgets.
QJsonObject DialogState(QWidget* dialog) {
  QJsonArray texts;
  // As the user reads them: without the "&" that marks a mnemonic ("&&" is one "&").
  const auto add = [&texts](const QString& text) {
    if (text.isEmpty()) return;
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
      if (text[i] == '&' && i + 1 < text.size()) ++i;
      shown += text[i];
    }
    texts.append(shown);
  };
  for (QWidget* w : dialog->findChildren<QWidget*>()) {
    if (!ShownOnSomePage(w, dialog)) continue;
    if (auto* tabs = qobject_cast<QTabWidget*>(w))
      for (int i = 0; i < tabs->count(); ++i) add(tabs->tabText(i));
    else if (auto* label = qobject_cast<QLabel*>(w)) add(label->text());
    else if (auto* button = qobject_cast<QAbstractButton*>(w)) add(button->text());
    else if (auto* group = qobject_cast<QGroupBox*>(w)) add(group->title());
  }
  QJsonObject d;
  d["title"] = dialog->windowTitle();
  d["texts"] = texts;
  // The widget the keys go to: a button by its text, anything else by its kind.
  if (QWidget* focus = QApplication::focusWidget()) {
    auto* button = qobject_cast<QAbstractButton*>(focus);
    d["focus"] = button ? button->text() : QString::fromLatin1(focus->metaObject()->className());
  }
  return d;
}

}  // namespace

QJsonObject CScriptRunner::BuildState() {
  QJsonObject s;
  CMainFrame* f = AfxGetMainFrame();
  if (!f) return s;
  s["viewKind"] = f->ViewKind();
  s["title"] = f->windowTitle();
  QJsonArray status;
  for (int i = 0; i < 3; ++i) status.append(CodePage::ToQString(f->GetStatusText(i)));
  s["status"] = status;
  s["zoomText"] = QString::fromStdString(f->GetZoomText());
  s["fullScreen"] = f->IsFullScreen();
  s["explorer"] = f->IsExplorerShown();
  s["topMost"] = f->IsTopMost();
  s["filter"] = QString::fromStdString(f->GetFilter());
  s["filterCmd"] = f->FilterCmd();
  // Where the keyboard is: the tree, the right view, or elsewhere (a bar, a dialog).
  QWidget* focus = QApplication::focusWidget();
  const auto inside = [focus](QWidget* w) { return w && focus && (w == focus || w->isAncestorOf(focus)); };
  s["focus"] = inside(f->GetLeftView()) ? "tree"
               : inside(f->GetRightView() ? f->GetRightView()->Widget() : nullptr) ? "view"
                                                                                     : "";
  QJsonArray refused;
  for (int id : f->Router()->Refused()) refused.append(id);
  s["refused"] = refused;
  QJsonObject window;
  window["width"] = f->width();
  window["height"] = f->height();
  window["maximized"] = f->isMaximized();
  if (CQuorvinApp* app = AfxGetQuorvinApp()) {
    window["storedWidth"] = app->m_nWidth;
    window["storedHeight"] = app->m_nHeight;
  }
  s["window"] = window;
  QJsonArray bars;
  for (int b = 0; b < 4; ++b) bars.append(f->ToolBar(b) && f->ToolBar(b)->isVisible());
  s["bars"] = bars;
  s["statusBar"] = f->statusBar()->isVisible();
  if (CQuorvinDoc* doc = f->GetDocument()) {
    QJsonObject d;
    d["shownPath"] = CodePage::ToQString(doc->GetShownPath());
    d["mediaPath"] = CodePage::ToQString(doc->m_strMediaPath);
    d["lineCount"] = doc->m_nLineCount;
    s["document"] = d;
  }
  QJsonObject commands;
  for (int id : AllCommandIds()) {
    const CCmdUI ui = f->QueryCommand(id);
    QJsonObject c;
    c["enabled"] = ui.bEnabled;
    c["checked"] = ui.bChecked;
    commands[QString::number(id)] = c;
  }
  s["commands"] = commands;
  QJsonArray messages;
  for (const QString& m : UnattendedMessages()) messages.append(m);
  s["messages"] = messages;
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != f) s["dialog"] = DialogState(modal);
  if (CLeftView* tree = f->GetLeftView()) tree->ContributeState(s);
  if (CQuorvinViewBase* right = f->GetRightView()) right->ContributeState(s);
  return s;
}
