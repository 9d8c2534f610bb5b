#pragma once
// Offers commands and enable queries to the command targets in routing order.

#include <functional>
#include <vector>

#include "app/CommandTarget.h"

class CCommandRouter {
public:
  using TargetList = std::function<std::vector<CCmdTarget*>()>;
  explicit CCommandRouter(TargetList targets) : m_targets(std::move(targets)) {}

  // The enable state and check mark as the routing answers them now. A command that no
  // target would carry out is disabled, whatever its rule says.
  CCmdUI Query(int nID) const;
  // Runs the command when it is enabled; returns false (and records the id) when not.
  bool Execute(int nID);
  // Records a command that was refused before it reached the routing.
  void Refuse(int nID) { m_refused.push_back(nID); }

  const std::vector<int>& Refused() const { return m_refused; }

private:
  CCmdTarget* Handler(const std::vector<CCmdTarget*>& targets, int nID) const;

  TargetList m_targets;
  std::vector<int> m_refused;
};
