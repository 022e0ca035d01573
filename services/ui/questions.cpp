/*
 * questions.cpp: the yes/no questions (see questions.h).
 */
#include "services/ui/questions.h"

#include "platform/toolbox/cursors.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/resources.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"

int gQuestionAnswer = 0;
int gQuestionCount = 0;
short gLastQuestion = 0;

namespace {

const unsigned char kEmpty[] = {0};

/* The item of the affirmative button is yesItem; 1 when it is chosen. */
int ask(ConstStringPtr text, short style, short alertId, short yesItem) {
  gQuestionCount++;
  if (!alertsCanShow()) return gQuestionAnswer ? 1 : 0;
  /* With nothing left to read, the alert loop would end on its own choice of button. */
  bool bUnattended = tbNoMoreEvents();
  ParamText(text ? text : kEmpty, kEmpty, kEmpty, kEmpty);
  short item = showAlertKind(alertId, style);
  if (bUnattended) return gQuestionAnswer ? 1 : 0;
  /* Ended by a termination request's close: nobody answered, which is no. */
  if (tbTerminationRequested()) return 0;
  return item == yesItem ? 1 : 0;
}

int askEntry(short n, short style, short alertId, short yesItem) {
  Str255 text;
  GetIndString(text, kMessageStrList, n);
  int answer = ask(text, style, alertId, yesItem);
  gLastQuestion = n;
  return answer;
}

}  // namespace

int askText(ConstStringPtr text, short style) {
  gLastQuestion = 0;
  return ask(text, style, kQuestionAlertId, 1);
}

int askTextReverse(ConstStringPtr text, short style) {
  gLastQuestion = 0;
  return ask(text, style, kQuestionReverseAlertId, 2);
}

int askByIndex(short n, short style) { return askEntry(n, style, kQuestionAlertId, 1); }

int askByIndexReverse(short n, short style) {
  return askEntry(n, style, kQuestionReverseAlertId, 2);
}

void clearQuestionLog(void) {
  gQuestionCount = 0;
  gLastQuestion = 0;
}
