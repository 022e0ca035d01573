/*
 * progress.h: the progress of a long read, advanced by readDocFile.
 *
 * Provisional: the progress dialog itself (template 417 with its bar) comes with the file
 * dialogs; until then opening records the total, and advancing counts the units done, so the
 * readers' calls and the figures can already be checked.
 */
#ifndef VESTAMO_STORAGE_FILES_PROGRESS_H
#define VESTAMO_STORAGE_FILES_PROGRESS_H

#include "platform/toolbox/types.h"

extern Boolean gProgressOpen;  /* a progress display is open */
extern long gProgressTotal;    /* units of the whole work */
extern long gProgressDone;     /* units done so far */

void openProgressDlog(ConstStringPtr text, short ref, long total);  /* ref nonzero: the total
                                                                       is that file's length */
void advanceProgress(long n);  /* nothing when no progress display is open */
void closeProgressDlog(void);

#endif
