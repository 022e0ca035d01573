/*
 * reflinecmd.h: making the selected dart, straight edge or construction line the reference
 * line (menu 1004 item 20, command 37).
 *
 * The reference line is one construction line of the document, flagged kConstrLineMarked. The
 * document's state names it twice for its readers: refLine (snapping and rotation along or
 * across it) and curConstrLine (drawn marked). This command sets both together; after Undo
 * resetMarkedConstrLine finds the marked line again and docRefLine drops a line that has gone.
 *
 * Owns the command.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_REFLINECMD_H
#define VESTAMO_DESIGN_COMMANDS_REFLINECMD_H

enum { kCodeRefLine = 37 };

/* 1 when the reference line changed. */
int setRefLineFromSel(void);

#endif
