#include "frame/CommandRouter.h"

CCmdTarget* CCommandRouter::Handler(const std::vector<CCmdTarget*>& targets, int nID) const {
  for (CCmdTarget* t : targets)
    if (t && t->HandlesCommand(nID)) return t;
  return nullptr;
}

CCmdUI CCommandRouter::Query(int nID) const {
  CCmdUI ui;
  ui.nID = nID;
  const std::vector<CCmdTarget*> targets = m_targets();
  bool ruled = false;
  for (CCmdTarget* t : targets)
    if (t && t->OnUpdateCommand(ui)) {
      ruled = true;
      break;
    }
  if (!ruled) ui.bEnabled = true;
  if (ui.bEnabled && !Handler(targets, nID)) ui.bEnabled = false;
  return ui;
}

bool CCommandRouter::Execute(int nID) {
  const std::vector<CCmdTarget*> targets = m_targets();
  CCmdTarget* handler = Query(nID).bEnabled ? Handler(targets, nID) : nullptr;
  if (!handler) {
    m_refused.push_back(nID);
    return false;
  }
  handler->OnCommand(nID);
  return true;
}
