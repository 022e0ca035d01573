/*
 * altgradeask.h: the question asked before alternate grading is switched off: keep the
 * current rules (button 1), keep set 1's (button 3), or cancel (button 2).
 *
 * Alert 510 with the arrow cursor. The question is counted in the question log
 * (services/ui/questions.h); where nobody can answer (no resource file, or no input left), it is
 * answered as an unattended question is: gQuestionAnswer "yes" keeps the current rules, "no"
 * cancels.
 *
 * Owns askAltGradingDisable; the answer byte gKeepSet1OnDisable is the grade sets' (altsets.h).
 */
#ifndef VESTAMO_STORAGE_COMMANDS_ALTGRADEASK_H
#define VESTAMO_STORAGE_COMMANDS_ALTGRADEASK_H

enum { kAltGradeAlertId = 510 };

/* 0 when the user cancelled; else 1 with gKeepSet1OnDisable set when set 1's rules are to be
   kept. */
int askAltGradingDisable(void);

#endif
