/*
 * altgradeask.cpp: the question before alternate grading is switched off (see altgradeask.h).
 */
#include "storage/commands/altgradeask.h"

#include "patmodel/altsets.h"
#include "platform/toolbox/cursors.h"
#include "shell/ui/questions.h"

int askAltGradingDisable(void) {
  gKeepSet1OnDisable = 0;
  InitCursor();
  gQuestionCount++;
  gLastQuestion = 0;
  return gQuestionAnswer ? 1 : 0;
}
