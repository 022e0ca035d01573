/*
 * alignchoice.h: the choice dialog of the two-piece alignment command (template 420): which
 * sides of the two pieces are brought into line. The choice lives while the program runs and is
 * shown as one of six radio buttons.
 *
 * Showing a dialog with its default button outlined belongs to the marker shell, which sits
 * above this folder: it installs gShowDialogWithDefault at start-up; the default flushes mouse
 * events, shows the dialog, outlines item 1 and sets the arrow cursor.
 *
 * Owns gAlignChoice, the dialog's item procedure and its runner.
 */
#ifndef VESTAMO_MARKER_MODEL_ALIGNCHOICE_H
#define VESTAMO_MARKER_MODEL_ALIGNCHOICE_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"

enum {
  kAlignChoiceDialogId = 420,
  kAlignItemOK = 1,
  kAlignItemCancel = 2,
  kAlignLeft = 4,       /* the choices are the items of their radio buttons */
  kAlignRight = 5,
  kAlignTop = 6,
  kAlignBottom = 7,
  kAlignCentres = 8,
  kAlignNoShift = 9
};

/* The alignment chosen last, kAlignLeft..kAlignNoShift; -1 until the dialog first ran. */
extern int32_t gAlignChoice;

extern void (*gShowDialogWithDefault)(DialogPtr dialog);
void defaultShowDialogWithDefault(DialogPtr dialog);

/* Makes the choice centres when there is none yet, and shows it. */
void initAlignChoice(DialogPtr dialog);
/* The radio button of the choice on, the others off. */
void showAlignChoice(DialogPtr dialog);
/* Runs the open dialog: the radio buttons change the choice; OK keeps it and Cancel gives back
   the one it started with. The item that ended it (OK or Cancel). */
short alignChoiceDialogProc(DialogPtr dialog);
/* Runs dialog 420: 1 after OK (the command then aligns by gAlignChoice), 0 after Cancel or
   when the template is missing. */
int runAlignChoiceDialog(void);

#endif
