/*
 * toolcmds.h: the dart tools and the other selection commands that the menus
 * run.
 *
 * PROVISIONAL. The modules that own these commands are not built yet. Until they are, each
 * one records itself in the command trace, beeps with the explanation "not available yet"
 * and changes nothing; the ones with a result answer 0 (nothing changed, not taken).
 *
 * The hiding commands are whole and live in hiding.h, and Cut, Copy and Paste in scrap.h, both
 * included here for the menus;
 * constrLineDialogCmd is the parallel construction lines of parallines.h.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_DESIGN_TOOLS_TOOLCMDS_H
#define VESTAMO_DESIGN_TOOLS_TOOLCMDS_H

#include <stdint.h>

#include "design/tools/hiding.h"
#include "design/tools/scrap.h"
#include "design/tools/selection.h"

struct PatDoc;

long startRectPickCmd(void);
long editSelSpline(int32_t n);
long setupRotateDart(void);
long setupCloseDart(void);
long dartCmd(int32_t n);
long dartPointCmd(int32_t n);
long constrLineDialogCmd(void);

#endif
