/*
 * questions.h: yes/no questions by number (entries of string list 1001).
 *
 * Provisional: until the dialog machinery runs alert templates 503 and 504, a question is
 * recorded in a log that tests read, and answered with gQuestionAnswer, which starts as "no"
 * (the button that changes nothing). The real alert family replaces the bodies; callers keep
 * the names.
 */
#ifndef VESTAMO_SHELL_UI_QUESTIONS_H
#define VESTAMO_SHELL_UI_QUESTIONS_H

/* askByIndexReverse: entry n in alert 504 in the given style; 1 when the second (affirmative)
   button is chosen, 0 for the first. */
int askByIndexReverse(short n, short style);

/* Provisional answering machine */
extern int gQuestionAnswer;      /* what the next questions answer: 1 yes, 0 no */
extern int gQuestionCount;       /* questions asked since the log was cleared */
extern short gLastQuestion;      /* entry number of the last question */
void clearQuestionLog(void);

#endif
