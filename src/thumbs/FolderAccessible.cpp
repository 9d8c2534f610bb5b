#include "thumbs/FolderAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>
#include <unordered_map>

#include "app/FolderItems.h"
#include "app/PathServices.h"
#include "platform/codepage/CodePage.h"
#include "thumbs/FolderView.h"
#include "resources/Strings.h"

namespace {

class CCellAccessible : public QAccessibleInterface {
public:
  CCellAccessible(CFolderView* view, int index, int build) : m_pView(view), m_nIndex(index), m_nBuild(build) {}

  int Index() const { return m_nIndex; }
  const CThumbnailItem* Cell() const {
    if (!m_pView || m_pView->BuildNumber() != m_nBuild) return nullptr;
    if (m_nIndex < 0 || m_nIndex >= static_cast<int>(m_pView->m_items.size())) return nullptr;
    return m_pView->m_items[static_cast<size_t>(m_nIndex)].get();
  }

  bool isValid() const override { return Cell() != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return m_pView ? m_pView->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return m_pView ? QAccessible::queryAccessibleInterface(m_pView) : nullptr; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessible::Role role() const override { return QAccessible::ListItem; }

  QString text(QAccessible::Text t) const override {
    const CThumbnailItem* cell = Cell();
    if (!cell || !cell->m_pItem) return {};
    if (t == QAccessible::Name) return CodePage::ToQString(cell->m_pItem->szName);
    if (t == QAccessible::Description) {
      // A picture's size line, as the cell shows it; any other entry its details line, as the
      // status bar shows them for the hot cell.
      if (cell->ShowsDescription()) return CodePage::ToQString(cell->m_strInfo);
      const std::string info = BuildFileInfoText(cell->m_pItem->szPath).text;
      return info.empty() ? LoadResQString(IDS_ACC_FOLDER, ResourceLanguageIsJapanese()) : CodePage::ToQString(info);
    }
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!Cell() || m_pView->m_nColumns <= 0) return {};
    const QRect local = GridCellRect(m_nIndex, m_pView->m_nColumns, m_pView->ScrollPosition(), m_pView->Metrics());
    return QRect(m_pView->viewport()->mapToGlobal(local.topLeft()), local.size());
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    if (!Cell()) {
      s.invalid = true;
      return s;
    }
    s.focusable = true;
    s.selectable = true;
    const bool hot = m_pView->m_nHot == m_nIndex;
    s.selected = hot;
    s.focused = hot && m_pView->hasFocus();
    const QRect local = m_pView->m_nColumns > 0
                            ? GridCellRect(m_nIndex, m_pView->m_nColumns, m_pView->ScrollPosition(), m_pView->Metrics())
                            : QRect();
    s.offscreen = !local.intersects(m_pView->viewport()->rect());
    s.invisible = s.offscreen;
    return s;
  }

private:
  QPointer<CFolderView> m_pView;
  int m_nIndex;
  int m_nBuild;
};

class CFolderAccessible : public QAccessibleWidget {
public:
  explicit CFolderAccessible(CFolderView* view) : QAccessibleWidget(view, QAccessible::List) {}
  ~CFolderAccessible() override { Clear(); }

  CFolderView* View() const { return static_cast<CFolderView*>(widget()); }

  int childCount() const override { return static_cast<int>(View()->m_items.size()); }

  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    if (m_nBuild != View()->BuildNumber()) {
      Clear();
      m_nBuild = View()->BuildNumber();
    }
    auto it = m_cells.find(index);
    if (it != m_cells.end()) return QAccessible::accessibleInterface(it->second);
    auto* cell = new CCellAccessible(View(), index, m_nBuild);
    m_cells[index] = QAccessible::registerAccessibleInterface(cell);
    return cell;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* cell = dynamic_cast<const CCellAccessible*>(child);
    return cell && cell->isValid() ? cell->Index() : -1;
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    CFolderView* view = View();
    const QPoint p = view->viewport()->mapFromGlobal(QPoint(x, y));
    const int i = GridHitTest(p, view->ScrollPosition(), view->m_nColumns, childCount(), view->Metrics());
    return i >= 0 ? child(i) : nullptr;
  }

  QAccessibleInterface* focusChild() const override {
    CFolderView* view = View();
    return view->hasFocus() && view->m_nHot >= 0 ? child(view->m_nHot) : nullptr;
  }

  QString text(QAccessible::Text t) const override {
    // A virtual folder (the desktop, the computer) has no path: the view's own name stands.
    if (t == QAccessible::Name)
      return View()->m_strFolder.empty() ? LoadResQString(IDS_ACC_FOLDER, ResourceLanguageIsJapanese())
                                         : CodePage::ToQString(View()->m_strFolder);
    if (t == QAccessible::Description) return LoadResQString(IDS_ACC_FOLDER_DESC, ResourceLanguageIsJapanese());
    return QAccessibleWidget::text(t);
  }

private:
  void Clear() const {
    for (const auto& [index, id] : m_cells) QAccessible::deleteAccessibleInterface(id);
    m_cells.clear();
  }

  mutable std::unordered_map<int, QAccessible::Id> m_cells;
  mutable int m_nBuild = -1;
};

QAccessibleInterface* FolderFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("CFolderView"))
    if (auto* view = qobject_cast<CFolderView*>(object)) return new CFolderAccessible(view);
  return nullptr;
}

}  // namespace

void InstallFolderAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(FolderFactory);
    return true;
  }();
  (void)installed;
}

void NotifyFolderAccessibilityReset(CFolderView* view) {
  if (!QAccessible::isActive()) return;
  QAccessibleEvent event(view, QAccessible::ObjectReorder);
  QAccessible::updateAccessibility(&event);
}

void NotifyFolderAccessibilityFocus(CFolderView* view, int index) {
  if (!QAccessible::isActive()) return;
  QAccessibleEvent event(view, QAccessible::Focus);
  event.setChild(index);
  QAccessible::updateAccessibility(&event);
}
