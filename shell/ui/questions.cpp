/*
 * questions.cpp: the provisional questions by number (see questions.h).
 */
#include "shell/ui/questions.h"

int gQuestionAnswer = 0;
int gQuestionCount = 0;
short gLastQuestion = 0;

int askByIndexReverse(short n, short style) {
  (void)style;
  gQuestionCount++;
  gLastQuestion = n;
  return gQuestionAnswer ? 1 : 0;
}

void clearQuestionLog(void) {
  gQuestionCount = 0;
  gLastQuestion = 0;
}
