/*
 * cmdmessages.cpp: the alerts of the document commands (see cmdmessages.h).
 */
#include "storage/commands/cmdmessages.h"

#include <stdio.h>

#include "platform/toolbox/events.h"
#include "platform/toolbox/resources.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/messages.h"

namespace {

const unsigned char kEmpty[] = {0};

short showWith(short alertId, ConstStringPtr text0, ConstStringPtr param, short style,
               ModalFilterProcPtr filter, short unattended) {
  if (!alertsCanShow()) return unattended;
  /* With nothing left to read, the alert loop would end on its own choice of button. */
  bool bUnattended = tbNoMoreEvents();
  AlertPortState state;
  keepPortForAlert(&state);
  ParamText(text0 ? text0 : kEmpty, param ? param : kEmpty, kEmpty, kEmpty);
  short item = styledAlert(alertId, style, filter);
  restorePortAfterAlert(&state);
  /* A termination request's close ends the alert without an answer too. */
  return bUnattended || item < 1 || tbTerminationRequested() ? unattended : item;
}

} // namespace

short runCmdAlert(short alertId, short msgN, ConstStringPtr param, short style,
                  ModalFilterProcPtr filter, short unattended) {
  gMessageCount++;
  gLastMessage = msgN;
  Str255 text;
  text[0] = 0;
  if (alertsCanShow()) GetIndString(text, kMessageStrList, msgN);
  else fprintf(stderr, "Message %d\n", (int)msgN);
  if (placeAlertParam(text, param)) param = kEmpty;
  return showWith(alertId, text, param, style, filter, unattended);
}

short runCmdAlertText(short alertId, ConstStringPtr text0, short style, ModalFilterProcPtr filter,
                      short unattended) {
  return showWith(alertId, text0, nullptr, style, filter, unattended);
}

void showCmdMessage(short n, ConstStringPtr param, short style) {
  runCmdAlert(kErrorAlertId, n, param, style, alertFilter, 1);
}
