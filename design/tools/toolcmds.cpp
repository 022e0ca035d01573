/*
 * toolcmds.cpp: the menu entries of toolcmds.h that are no more than a call.
 */
#include "design/tools/toolcmds.h"

#include "design/tools/parallines.h"
#include "design/tools/walktool.h"

long startRectPickCmd(void) {
  startPatWalk();
  return 0;  /* entering the mode changes nothing */
}
long constrLineDialogCmd(void) { return parallelConstrLinesCmd(); }
