#pragma once
// Command routing: every menu item, tool-bar button, accelerator and scripted command is
// offered to the active view, then the document, the frame and the application. The first
// target with an enable rule for the command decides whether it is enabled; a command
// without any enable rule is enabled when some target handles it. A disabled command is
// never executed.

struct CCmdUI {
  int nID = 0;
  bool bEnabled = true;
  bool bChecked = false;
  bool bRadio = false;  // the check is drawn as a bullet
  void Enable(bool on = true) { bEnabled = on; }
  void SetCheck(bool on = true) { bChecked = on; }
  void SetRadio(bool on = true) {
    bChecked = on;
    bRadio = true;
  }
};

class CCmdTarget {
public:
  virtual ~CCmdTarget() = default;
  // True when this target executes the command.
  virtual bool HandlesCommand(int nID) const { return false; }
  virtual void OnCommand(int nID) {}
  // Fills in the enable state and check mark and returns true when this target has an
  // enable rule for the command.
  virtual bool OnUpdateCommand(CCmdUI& ui) { return false; }
};
