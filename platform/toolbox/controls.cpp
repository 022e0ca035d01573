/*
 * controls.cpp: the control records of each window, their values and their tracking.
 */
#include "platform/toolbox/controls.h"

#include "platform/toolbox/windowsInt.h"

void KillControls(WindowPtr window) {
  if (!tbui::windowIsListed(window)) return;
  window->aControl.clear();
}
