/*
 * nestjobwin.cpp: the job queue's side of the job list window (nestjobwin.h).
 */
#include "marker/nesting/nestjobwin.h"

#include <stddef.h>

#include <vector>

#include "marker/app/palette/mrkframe.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/nesting/nestjobs.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/sound.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"
#include "storage/commands/cmdmessages.h"

JobWindowCalls gJobWindowCalls;

bool jobWindowOpen(void) { return false; }

uint8_t createJobWindow(uint8_t) { return jobWindowOpen() ? 1 : 0; }

uint8_t showJobWindow(uint8_t show) {
  gJobWindowCalls.shows++;
  return createJobWindow(show);
}

void addJobRow(NestJobRec *) { gJobWindowCalls.rows++; }
void invalJobWindow(void) { gJobWindowCalls.invals++; }
void invalRunningJobRow(void) { gJobWindowCalls.runningRowInvals++; }
void relistJobRows(void) {
  if (!jobWindowOpen()) return;
  for (NestJobRec *j = gNestJobs; j; j = j->next) addJobRow(j);
  invalJobWindow();
}

void removeJobAt(int32_t index, uint8_t ask) {
  NestJobRec *job = gNestJobs;
  for (int32_t i = 0; job && i < index; i++) job = job->next;
  if (!job) return;
  if (isMarkerNestBusy(job->marker)) {
    SysBeep(1);
    return;
  }
  if (ask && runCmdAlertText(kRemoveJobAlertId, job->fileInfo.name, 4, alertFilter, 1) != 2)
    return;
  if (job->marker) invalStateIndicator(findMarkerWindow(job->marker));
  unlinkNestJob(job);
  if (jobWindowOpen()) invalJobWindow();
}

void removeNestJob(NestJobRec *job) {
  int32_t i = 0;
  for (NestJobRec *j = gNestJobs; j; j = j->next, i++)
    if (j == job) {
      removeJobAt(i, 0);
      return;
    }
}

void removeJobsOfMarker(MrkDoc **doc) {
  while (NestJobRec *job = findJobOfMarker(doc)) {
    if (isMarkerNestBusy(doc)) {
      SysBeep(1);
      return;
    }
    removeNestJob(job);
  }
}

void moveJobInList(int32_t from, int32_t to) {
  std::vector<NestJobRec *> jobs;
  for (NestJobRec *j = gNestJobs; j; j = j->next) jobs.push_back(j);
  const int32_t n = (int32_t)jobs.size();
  if (from == to || from < 0 || to < 0 || from >= n || to >= n) return;
  NestJobRec *moved = jobs[(size_t)from];
  jobs.erase(jobs.begin() + from);
  jobs.insert(jobs.begin() + to, moved);
  for (int32_t k = 0; k < n; k++) jobs[(size_t)k]->next = k + 1 < n ? jobs[(size_t)k + 1] : nullptr;
  gNestJobs = jobs[0];
  if (jobWindowOpen()) invalJobWindow();
}
