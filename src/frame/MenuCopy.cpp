#include "frame/MenuCopy.h"

void CopyMenuEntries(QMenu& to, QMenu* from, std::initializer_list<int> positions) {
  if (!from) return;
  const QList<QAction*> actions = from->actions();
  for (int pos : positions) {
    if (pos < 0) {
      to.addSeparator();
    } else if (pos < actions.size() && !actions[pos]->isSeparator() && !actions[pos]->menu()) {
      to.addAction(actions[pos]);
    }
  }
}

QMenu* SubMenuAt(QMenu* menu, int position) {
  if (!menu || position < 0 || position >= menu->actions().size()) return nullptr;
  return menu->actions()[position]->menu();
}
