/*
 * mrksources.cpp: the check of a marker's source files (see mrksources.h).
 */
#include "marker/app/commands/mrksources.h"

#include "marker/app/prefs/mrkprefs.h"
#include "marker/model/mrkdoc.h"
#include "services/ui/alerts.h"

long gSourceChecksNotRun = 0;

void skipSourcesCheck(MrkDoc **doc) {
  if (!doc || !(*doc)->options || !gGeneralFlagB || gQuietAlerts) return;
  (*(*doc)->options)->flags &= ~kMrkOptSourcesPending;
  /* The files' dates are not compared yet: counted as not run, nothing shown. */
  gSourceChecksNotRun++;
}
