/*
 * mrksources.h: the check of a marker's source files (its garment and pattern files) against
 * the dates stored with its garments, which warns when a file changed, has no date or is
 * missing.
 *
 * Opening a marker file sets the marker's check-pending option bit (kMrkOptSourcesPending); the
 * next update of its window runs the check through the shell's hook (gWarnSourcesChangedHook,
 * mrkhooks.h), which clears the bit. The check is skipped while the general setting
 * gGeneralFlagB is 0 or alerts are silenced (gQuietAlerts).
 *
 * The comparison of the files' dates belongs to the marker's transfer commands, which install it
 * at start-up. Until then the hook's default, skipSourcesCheck, clears the bit, counts itself as
 * not run (gSourceChecksNotRun) and shows nothing.
 *
 * Owns gSourceChecksNotRun.
 */
#ifndef VESTAMO_MARKER_APP_COMMANDS_MRKSOURCES_H
#define VESTAMO_MARKER_APP_COMMANDS_MRKSOURCES_H

#include <stdint.h>

struct MrkDoc;

/* The option bit of a marker read from its file whose source files are still to be checked. */
constexpr uint32_t kMrkOptSourcesPending = 0x200000;

extern long gSourceChecksNotRun;  /* checks asked for that compared no dates */

void skipSourcesCheck(MrkDoc **doc);

#endif
