#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/MessageBox.h"
#include "app/QuorvinApp.h"
#include "convert/ConvertCommand.h"
#include "frame/Startup.h"
#include "resources/Strings.h"

namespace {

QtMessageHandler g_defaultHandler = nullptr;

// The offscreen platform (screenshots without a display) warns about every window-manager
// request it cannot honour; those say nothing to the user.
void MessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith("This plugin does not support") || message.startsWith("QStandardPaths: XDG_RUNTIME_DIR"))
    return;
  if (g_defaultHandler) g_defaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  g_defaultHandler = qInstallMessageHandler(MessageHandler);
  // --help and --version answer without a display.
  const std::vector<std::string> args(argv, argv + argc);
  // A batch conversion runs without a window, and so without a display.
  if (IsConvertCommand(args)) return RunConvertCommand(argc, argv);
  const CommandLine cl = ParseCommandLine(args);
  if (!cl.error.empty()) {
    std::fprintf(stderr, "quorvin: %s\n%s", cl.error.c_str(), CommandLineHelp().c_str());
    return 2;
  }
  if (cl.bHelp) {
    std::fputs(CommandLineHelp().c_str(), stdout);
    return 0;
  }
  if (cl.bVersion) {
    std::printf("%s\n", QUORVIN_VERSION_TEXT);
    return 0;
  }
  if (cl.Scripted()) g_bUnattended = true;

  // The toolkit cannot start without a display: say so instead of aborting.
  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  if ((!qpa || !*qpa) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    std::fprintf(stderr, "quorvin: %s\nquorvin: no display to start on (set DISPLAY, or QT_QPA_PLATFORM=offscreen)\n",
                 LoadResString(IDS_OLE_INIT_FAILED, true).c_str());
    return 1;
  }

  // The toolkit reads options of its own (-style, -platform, ...): the paths after "--" are
  // never shown to it.
  int toolkitArgc = argc;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--") == 0) {
      toolkitArgc = i;
      break;
    }
  CQuorvinApp app(toolkitArgc, argv);
  CQuorvinStartup startup(app, cl);
  return startup.Run();
}
