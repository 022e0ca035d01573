/*
 * init.h: toolbox and application initialisation of both programs.
 *
 * initToolbox runs once at start, before the first event is read. So far it discards pending
 * events and checks that the resource file is open; drawing, fonts, windows, the environment
 * check, the splash window and the rest of start-up join it as their managers arrive.
 */
#ifndef VESTAMO_SHELL_APP_INIT_H
#define VESTAMO_SHELL_APP_INIT_H

extern short gAppResFile;  /* the resource file current after the resource check; -1 before */
extern short gRegionCode;  /* region code of the program's version resource; 0 when absent */

void initToolbox(void);
void checkResourceFile(void);    /* ends the program (exit code 1) when the file is not open */
void resourceFileFailure(void);  /* tells the user, then waits for a mouse press */

#endif
