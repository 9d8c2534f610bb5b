#include "frame/FrameServices.h"

namespace {
CFrameServices* g_pFrameServices = nullptr;
}  // namespace

CFrameServices* AfxGetFrameServices() { return g_pFrameServices; }

void SetFrameServices(CFrameServices* services) { g_pFrameServices = services; }
