#include "frame/CommandRouter.h"

CCmdUI CCommandRouter::Query(int nID) const {
  CCmdUI ui;
  ui.nID = nID;
  const std::vector<CCmdTarget*> targets = m_targets();
  for (CCmdTarget* t : targets)
    if (t && t->OnUpdateCommand(ui)) return ui;
  ui.bEnabled = false;
  for (CCmdTarget* t : targets)
    if (t && t->HandlesCommand(nID)) {
      ui.bEnabled = true;
      break;
    }
  return ui;
}

bool CCommandRouter::Execute(int nID) {
  if (!Query(nID).bEnabled) {
    m_refused.push_back(nID);
    return false;
  }
  for (CCmdTarget* t : m_targets())
    if (t && t->HandlesCommand(nID)) {
      t->OnCommand(nID);
      return true;
    }
  return true;
}
