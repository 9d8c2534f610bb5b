#pragma once
// What every right-hand view (and the tree) offers the frame.

#include <QJsonObject>
#include <QWidget>
#include <string>

#include "app/CommandTarget.h"

class CQuorvinDoc;

class CQuorvinViewBase : public CCmdTarget {
public:
  explicit CQuorvinViewBase(CQuorvinDoc* pDoc) : m_pDocument(pDoc) {}
  ~CQuorvinViewBase() override = default;

  CQuorvinDoc* GetDocument() const { return m_pDocument; }
  virtual QWidget* Widget() = 0;
  // Called right after creation, and again when the frame asks for it.
  virtual void OnInitialUpdate() {}
  // Shows the current item: the document's file, or for the folder view the folder
  // selected in the tree.
  virtual void OnShow(const std::string& selectedPath) {}
  // Recomputes the layout for a new zoom and redraws at once.
  virtual void Relayout() {
    if (QWidget* w = Widget()) w->repaint();
  }
  // Adds this view's fields to the scripting state.
  virtual void ContributeState(QJsonObject& state) const {}
  // Called when the view becomes, or stops being, the frame's active view.
  virtual void OnActivateView(bool bActivate) {}
  // Called when the frame takes the view out of the pane; the widget itself goes a moment
  // later, so anything it shares with the next view (a device, an alias) is let go here.
  virtual void OnViewClosing() {}

protected:
  CQuorvinDoc* m_pDocument;
};
