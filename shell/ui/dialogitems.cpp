/*
 * dialogitems.cpp: the button flash (see dialogitems.h).
 */
#include "shell/ui/dialogitems.h"

void flashButton(DialogPtr dialog, short item) {
  HiliteDialogItem(dialog, item, 1);
  DrawDialog(dialog);
  HiliteDialogItem(dialog, item, 0);
  DrawDialog(dialog);
}
