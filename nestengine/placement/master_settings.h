/*
 * master_settings.h: the queue of master settings that override engine settings for the next
 * full request.
 *
 * textile_nesting_master (and textile_nesting_enable_compaction for id 7) queue a setting; the
 * next request that runs the placement applies the queue after the presets and clears it.
 * Requests in validation-only mode leave it pending.
 *
 * PROVISIONAL: read_master_file does not read any file yet. The settings file is to be read
 * only from a trusted location, which its own file settles; until then no file in the working
 * directory can change a run.
 *
 * Owns the pending queue.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_MASTER_SETTINGS_H
#define VESTAMO_NESTENGINE_PLACEMENT_MASTER_SETTINGS_H

#include <stdint.h>

int32_t queue_master_setting(int32_t id, double value); /* id 1 to 9; returns 0 */
int32_t master_setting_pending(int32_t id);             /* 1 when id is queued */
int32_t read_master_file(void);                         /* returns 0 */
int32_t apply_pending_master_settings(void);            /* returns 0 */

#endif
