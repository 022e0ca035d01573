/*
 * beeps.cpp: the beep with an explanation (see beeps.h).
 */
#include "services/ui/beeps.h"

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/sound.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"
#include "services/util/hooktrace.h"

namespace {

int noDigitMessage(void) {
  traceHookDefault("gDigitMessage");
  return 0;
}

/* The length of the alert beep, in ticks. */
constexpr short kBeepTicks = 10;

}  // namespace

int32_t gBeepErrNum = 1;
int (*gDigitMessage)(void) = noDigitMessage;
short gLastBeepMessage = 0;
long gBeepCount = 0;

void beepWithMessage(short n) {
  gBeepErrNum = n;
  gLastBeepMessage = n;
  gBeepCount++;
  SysBeep(kBeepTicks);
}

void doBeepMessage(short n) {
  if (gDigitMessage()) return;
  if (!alertsCanShow()) {
    internalMessageC("doBeepMessage: message not in resource");
    return;
  }
  Str255 text;
  GetIndString(text, kBeepStrList, n);
  if (text[0] == 0) {
    internalMessageC("doBeepMessage: message not in resource");
    return;
  }
  const unsigned char aEmpty[] = {0};
  /* Logged like the alerts, so that a run can tell which explanation a user read. */
  alertLogRecordOwn(n, text, nullptr);
  AlertPortState state;
  keepPortForAlert(&state);
  ParamText(text, aEmpty, aEmpty, aEmpty);
  runPlainDialog(kMessageDialogId, messageItemProc);
  restorePortAfterAlert(&state);
}

void clearBeepLog(void) {
  gLastBeepMessage = 0;
  gBeepCount = 0;
}
