// Test entry point: every test program runs offscreen, with HOME and the XDG folders in
// a temporary folder, so no test touches a real user's settings or desktop.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "app/MessageBox.h"
#include "app/QuorvinApp.h"
#include "app/Settings.h"
#include "platform/profile/Profile.h"

namespace {

// The offscreen platform warns about window-manager requests it cannot honour.
void QuietHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
  if (msg.contains("This plugin does not support") || msg.contains("XDG_RUNTIME_DIR")) return;
  std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(QuietHandler);
  ::testing::InitGoogleTest(&argc, argv);
  QTemporaryDir home(QDir::tempPath() + "/quorvin-home-XXXXXX");
  const QByteArray h = home.path().toLocal8Bit();
  setenv("HOME", h.constData(), 1);
  setenv("XDG_CONFIG_HOME", (h + "/.config").constData(), 1);
  setenv("XDG_DATA_HOME", (h + "/.local/share").constData(), 1);
  setenv("XDG_CACHE_HOME", (h + "/.cache").constData(), 1);
  setenv("XDG_DESKTOP_DIR", (h + "/Desktop").constData(), 1);
  QDir().mkpath(home.path() + "/Desktop");
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  g_bUnattended = true;
  CQuorvinApp app(argc, argv);
  // Widget tests see the defaults a first start would load.
  CProfile defaults("quorvin-test-defaults");
  app.LoadSettings(defaults);
  app.m_bSettingsLoaded = false;
  return RUN_ALL_TESTS();
}
