/*
 * controls.cpp: the control records of each window. For now only their disposal with the
 * window; values and tracking come with the control records.
 */
#include "platform/toolbox/controls.h"

#include "platform/toolbox/windowsInt.h"

void KillControls(WindowPtr window) {
  if (!tbui::windowIsListed(window)) return;
  window->aControl.clear();
}
