/*
 * mrksources.cpp: the check of a marker's source files (see mrksources.h).
 */
#include "marker/app/commands/mrksources.h"

#include "marker/app/prefs/mrkprefs.h"
#include "marker/model/mrkdoc.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"

void warnSourcesChanged(MrkDoc **doc) {
  if (!doc || !(*doc)->options || !gGeneralFlagB || gQuietAlerts) return;
  (*(*doc)->options)->flags &= ~kMrkOptSourcesPending;
  /* The files' dates are not compared yet: recorded as not run, nothing shown. */
  traceCmd("warnSourcesChanged", 0, 0, 0, 0);
}
