/*
 * altgradeask.cpp: the question before alternate grading is switched off (see altgradeask.h).
 */
#include "storage/commands/altgradeask.h"

#include "patmodel/altsets.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"
#include "services/ui/alerts.h"
#include "services/ui/questions.h"

int askAltGradingDisable(void) {
  gKeepSet1OnDisable = 0;
  InitCursor();
  gQuestionCount++;
  gLastQuestion = 0;
  if (!alertsCanShow()) return gQuestionAnswer ? 1 : 0;
  /* With nothing left to read, the alert loop would end on its own choice of button. */
  bool bUnattended = tbNoMoreEvents();
  static const unsigned char kEmpty[] = {0};
  ParamText(kEmpty, kEmpty, kEmpty, kEmpty);
  short item = showAlertKind(kAltGradeAlertId, 2);
  if (bUnattended) return gQuestionAnswer ? 1 : 0;
  if (item == 2) return 0;
  if (item != 1) gKeepSet1OnDisable = 1;
  return 1;
}
