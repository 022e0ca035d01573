/*
 * master_settings.h: the queue of master settings that override engine settings for the next
 * full request.
 *
 * textile_nesting_master (and textile_nesting_enable_compaction for id 7) queue a setting; the
 * next request that runs the placement applies the queue after the presets and clears it.
 * Requests in validation-only mode leave it pending.
 *
 * The master file "nestmast.dat" queues settings for every full request while it exists. It
 * is read only from the folder of the engine library (never from the working directory), and
 * only when it is a plain file, not a link, that neither group nor others can write; a refused
 * file is noted (error 1, level 0). Its text is outside input: a line holds at most 999
 * characters and at most 1000 lines are read. A line that is too long, has a field that is no
 * number, or a value that is not finite or outside int32 is reported with its number (error
 * 1, level 5) and skipped whole; every applied line is noted in the error list.
 *
 * Owns the pending queue and the master file's folder.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_MASTER_SETTINGS_H
#define VESTAMO_NESTENGINE_PLACEMENT_MASTER_SETTINGS_H

#include <stdint.h>

int32_t queue_master_setting(int32_t id, double value); /* id 1 to 9; returns 0 */
int32_t master_setting_pending(int32_t id);             /* 1 when id is queued */
#define MASTER_FILE_NAME "nestmast.dat"
#define MASTER_LINE_MAX 999   /* characters of one line, its line feed not counted */
#define MASTER_LINES_MAX 1000 /* lines read, the header included */

int32_t read_master_file(void);                         /* returns 0 */
/* Test seam: the folder to read the master file from instead of the library's (null or "":
   the library's folder again). */
void set_master_file_folder(const char *zFolder);
int32_t apply_pending_master_settings(void);            /* returns 0 */

#endif
