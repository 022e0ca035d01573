/*
 * filedialogs.h: the file dialogs of the document commands, the key filter of the save
 * question, and the folder the next dialog starts in.
 *
 * The dialogs are the open and save dialogs of each document kind (services/ui/osdialogs.h); what
 * they hand back is what the file layer needs: a name, a volume and a directory id. Every kind
 * but text files (6) stores the folder of the answer as the program's default folder. Cancelling
 * leaves the caller's name, volume and directory as they were.
 *
 * gFileDialogProc runs the dialog itself; tests put a stand-in there that answers at once.
 *
 * Owns the default folder, the save question's extra keys and gFileDialogProc.
 */
#ifndef VESTAMO_STORAGE_COMMANDS_FILEDIALOGS_H
#define VESTAMO_STORAGE_COMMANDS_FILEDIALOGS_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/types.h"

struct FileReplyRec;

enum {
  kSaveQuestionAlertId = 501,  /* ^0 the window's title; Save, Cancel, Don't Save */
  kSaveQSave = 1,
  kSaveQCancel = 2,
  kSaveQDontSave = 3
};

/* The program's default folder for file dialogs: set to 1 once a folder is stored. */
extern uint8_t gDefFolderSet;
extern int16_t gDefFolderVol;
extern int32_t gDefFolderDirID;

/* Three more key codes the save question takes for Save, Don't Save and Cancel; 0 is none. */
extern uint8_t gSaveQuestionKeys[3];

/* Runs the dialog of the kind: 1 chosen with the reply filled, 0 cancelled (or an error after
   its message). The default is runFileDialog of services/ui/osdialogs.h. */
typedef int (*FileDialogProcPtr)(short kind, ConstStringPtr defaultName, FileReplyRec *reply,
                                 Boolean open);
extern FileDialogProcPtr gFileDialogProc;

/* 1 chosen, 0 cancelled. name is the proposed name in and the chosen name out. */
int askSaveFileName(short kind, StringPtr name, short *volOut, long *dirIDOut);
int askOpenFileName(short kind, StringPtr nameOut, short *volOut, long *dirIDOut);
/* With folder, the folder chosen in the folder browser; without, the folder of the file chosen
   in the any-file dialog. pathOut is the folder's colon path. 1 chosen, 0 cancelled. */
int askFileOrFolder(StringPtr pathOut, short *volOut, long *dirIDOut, Boolean folder);

/* Key filter of the save question: Return, Enter and the first extra key Save; the second
   extra key Don't Save; the third, Escape and Command-period Cancel. */
Boolean saveQuestionFilter(DialogPtr dialog, EventRecord *event, short *itemHit);

#endif
