/*
 * messages.h: messages by number (entries of string list 1001) shown in dialog 400.
 *
 * doMessage runs dialog 400 with the entry as ^0 through runModalDialog; the dialog ends with
 * the first enabled item chosen. Each message is also counted in a small log that tests read.
 *
 * Owns the message log.
 */
#ifndef VESTAMO_SERVICES_UI_MESSAGES_H
#define VESTAMO_SERVICES_UI_MESSAGES_H

void doMessage(short n);

/* The log */
extern long gMessageCount;   /* messages shown since the log was cleared */
extern short gLastMessage;   /* entry of the last one */
void clearMessageLog(void);

#endif
