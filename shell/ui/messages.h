/*
 * messages.h: messages by number (entries of string list 1001) shown in dialog 400.
 *
 * Provisional: until the modal dialog runner shows dialog 400, doMessage records the entry in
 * a small log that tests read and prints it to standard error, so no message is lost. The real
 * routine replaces the body; the name and argument stay.
 */
#ifndef VESTAMO_SHELL_UI_MESSAGES_H
#define VESTAMO_SHELL_UI_MESSAGES_H

void doMessage(short n);

/* The provisional log */
extern long gMessageCount;   /* messages shown since the log was cleared */
extern short gLastMessage;   /* entry of the last one */
void clearMessageLog(void);

#endif
