/*
 * messages.cpp: doMessage (see messages.h).
 */
#include "services/ui/messages.h"

#include <stdio.h>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/resources.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"

// Logs a message before deciding how to show it, so the log also covers runs where alerts cannot
// show and the number goes to stderr. Otherwise the port is kept before the modal dialog runs and
// put back after it.
long gMessageCount = 0;
short gLastMessage = 0;

void doMessage(short n) {
  gMessageCount++;
  gLastMessage = n;
  Str255 text;
  const unsigned char aEmpty[] = {0};
  if (!alertsCanShow()) {
    fprintf(stderr, "Message %d\n", static_cast<int>(n));
    return;
  }
  GetIndString(text, kMessageStrList, n);
  AlertPortState state;
  keepPortForAlert(&state);
  ParamText(text, aEmpty, aEmpty, aEmpty);
  runModalDialog(kMessageDialogId, messageItemProc);
  restorePortAfterAlert(&state);
}

void clearMessageLog(void) {
  gMessageCount = 0;
  gLastMessage = 0;
}
