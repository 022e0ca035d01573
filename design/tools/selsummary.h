/*
 * selsummary.h: what the menus ask of the selection and the tool state, over the selection
 * model (selection.h, included here): a few shorthands of the summary, the clipboard test
 * and the document-changed marks. The tools' event wait (waitEvent, gToolWaiting) is the
 * shell's (shell/app/apphooks.h).
 *
 * Owns gSplineToggleState.
 */
#ifndef VESTAMO_DESIGN_TOOLS_SELSUMMARY_H
#define VESTAMO_DESIGN_TOOLS_SELSUMMARY_H

#include <stdint.h>

#include "design/tools/selection.h"
#include "shell/app/apphooks.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/windows.h"

struct PatDoc;
struct PatRec;
struct VertexRec;

extern unsigned char gSplineToggleState;  /* set by the spline command after it ran */

int innerPointSelected(void);
int isAnyPatSelected(void);
/* A selected edge of pat whose both ends are selected. */
int hasSelEdge(PatRec **pat, int32_t flags);
int scrapHasData(void);            /* the clipboard holds pieces or text */

/* The changed mark of a pattern window's document (display bit 0x10), shown in the read-out
   bar; setting it also makes the document due for its automatic save. Windows that are not
   pattern windows are left alone. The saves clear it (clearDocModified,
   storage/commands/doccommands.h). */
void setDocModified(WindowPtr window);
int isDocModified(WindowPtr window);

#endif
