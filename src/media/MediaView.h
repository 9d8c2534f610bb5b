#pragma once
// The media view: the audio or video file named by the document.

#include <QWidget>
#include <string>

#include "frame/ViewBase.h"

class CMediaView : public QWidget, public CQuorvinViewBase {
  Q_OBJECT
public:
  explicit CMediaView(CQuorvinDoc* pDoc, QWidget* parent = nullptr);
  ~CMediaView() override;

  QWidget* Widget() override { return this; }
  void OnInitialUpdate() override;
  void ContributeState(QJsonObject& state) const override;

  // Opens the document's media file unless it is the one already playing.
  void OpenMedia();
  // Lays the video out again for a new zoom text.
  void RelayoutVideo() {}

  std::string m_strPath;
};
