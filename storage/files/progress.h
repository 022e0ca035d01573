/*
 * progress.h: the progress dialog of a long read or write, advanced by readDocFile.
 *
 * Dialog 417: item 1 the text, item 2 the bar, a user item. The bar fills from its left edge
 * at gProgressScale pixels per unit of work; a total of 0 (or less) leaves it empty. The
 * filled part is redrawn only when it grows by a whole pixel.
 *
 * Without a resource file (a library used without its program) no dialog is made and only
 * the figures are kept, so that readers can be used and checked alike; with one, a dialog
 * that cannot be made is fatal, since the program's resources are damaged.
 */
#ifndef VESTAMO_STORAGE_FILES_PROGRESS_H
#define VESTAMO_STORAGE_FILES_PROGRESS_H

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/types.h"

enum { kProgressDlogId = 417, kProgressTextItem = 1, kProgressBarItem = 2 };

extern DialogPtr gProgressDlg; /* the dialog, nil when closed or when none could be shown */
extern Boolean gProgressOpen;  /* a progress display is open */
extern long gProgressTotal;    /* units of the whole work */
extern long gProgressDone;     /* units done so far */
extern float gProgressScale;   /* pixels of the bar per unit; 0 for a total of 0 */
extern Rect gProgressBar;      /* the bar, in the dialog's coordinates */
extern Rect gProgressFilled;   /* the part of the bar filled so far */
extern long gProgressDraws;    /* times the filled part was drawn since opening */

/* ref nonzero: the total is the length of that open file. */
void openProgressDlog(ConstStringPtr text, short ref, long total);
void advanceProgress(long n);  /* nothing when no progress display is open */
/* The filled part cannot move: at a scale of 0 its right edge stays at the bar's left edge
   whatever is done, so advancing only counts (a read without a dialog, advanced per field). */
inline bool progressBarFixed(void) {
  return gProgressScale == 0.0f && gProgressFilled.right == gProgressBar.left;
}
void closeProgressDlog(void);

/* The right edge of the filled part after done units; the left edge while the scale is 0. */
short progressRightEdge(const Rect *bar, float scale, long done);

#endif
