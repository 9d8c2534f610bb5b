#pragma once
// The command line, and the scripting options it gives: run once start-up is idle, each
// action, then events until idle, then the next; at the end the normal shutdown.

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

// What the command line asked for.
struct CommandLine {
  std::string file;                  // the file to start with
  std::vector<std::string> ignored;  // further paths, not opened
  struct Action {
    enum Kind { Geometry, Command, Key, Select, WaitMs, State, Screenshot } kind;
    std::string value;
  };
  std::vector<Action> actions;
  bool bHelp = false;
  bool bVersion = false;
  std::string error;  // a malformed option
  bool Scripted() const { return !actions.empty(); }
};
CommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string CommandLineHelp();

class CScriptRunner : public QObject {
  Q_OBJECT
public:
  explicit CScriptRunner(const CommandLine& cmdLine);
  void Start();
  bool Failed() const { return m_bFailed; }

  // The scripting state of the running program.
  static QJsonObject BuildState();
  // Sends a key sequence such as "Ctrl+Shift+Left" to the focused widget.
  static bool SendKeys(const std::string& sequence);

private:
  void Step();
  bool RunAction(const CommandLine::Action& action);
  void Fail(const std::string& message);
  static void SettleEvents();

  CommandLine m_cmdLine;
  size_t m_nNext = 0;
  int m_nDepth = 0;
  // A --key being delivered, and the dialog that was on top when it started.
  bool m_bKeysRunning = false;
  QPointer<QWidget> m_pKeysModal;
  bool m_bFailed = false;
  bool m_bFinished = false;
};
