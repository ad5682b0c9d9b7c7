#include "ApplicationMain.h"

void ApplicationMain::main() { create(runtime::Dynamic()); }

void ApplicationMain::create(const runtime::Dynamic& config) { (void)config; }
