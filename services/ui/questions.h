/*
 * questions.h: yes/no questions, by number (entries of string list 1001) or by text.
 *
 * A question is alert 503 (button 1 is the affirmative one) or alert 504 (button 2 is), in one
 * of the four alert styles, with alertFilter. When no input can come any more (headless, the
 * queue empty) or no resource file is open, nobody can answer: the question answers
 * gQuestionAnswer, which starts as "no", the button that changes nothing; a question ended by a
 * termination request's close answers no. Each question is also
 * counted in a small log that tests read.
 *
 * Owns the unattended answer and the question log.
 */
#ifndef VESTAMO_SERVICES_UI_QUESTIONS_H
#define VESTAMO_SERVICES_UI_QUESTIONS_H

#include "platform/toolbox/types.h"

/* Entry n in alert 503: 1 when button 1 is chosen, 0 for button 2. */
int askByIndex(short n, short style);
/* Entry n in alert 504: 1 when button 2 (the affirmative one) is chosen, 0 for button 1. */
int askByIndexReverse(short n, short style);
/* The same two questions with a text instead of an entry number. */
int askText(ConstStringPtr text, short style);
int askTextReverse(ConstStringPtr text, short style);

/* The unattended answer and the log */
extern int gQuestionAnswer;      /* what unattended questions answer: 1 yes, 0 no */
extern int gQuestionCount;       /* questions asked since the log was cleared */
extern short gLastQuestion;      /* entry number of the last question asked by number, else 0 */
void clearQuestionLog(void);

#endif
