/*
 * nestjobrows.cpp: the job list's rows, header and text (nestjobrows.h).
 */
#include "marker/nesting/nestjobrows.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "marker/model/mrkdoc.h"
#include "marker/nesting/nestjobs.h"
#include "marker/nesting/nestrun.h"
#include "marker/nesting/nestsections.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"
#include "services/util/chartables.h"

// Turns job records into text in three forms: a padded row of fixed length, a header over the same
// columns, and tab-separated lines for the clipboard. Rows and clipboard lines both call
// refreshBest before they read the best values and share the helpers for state and minutes, so
// they differ just in number format, padding and file extension. Header and rows are padded
// through padColumnWidth, which depends on gJobListMono, so that flag must match the window's font
// before either is built. The widths in formatJobHeader repeat those in formatJobRow and have to
// change together with them.
uint8_t gJobListMono = 0;
Str255 gJobListHeader;

namespace {

std::string pstr(ConstStringPtr s) { return std::string((const char *)s + 1, s[0]); }

std::string entry(short n) {
  Str255 s;
  GetIndString(s, kJobStateList, n);
  return pstr(s);
}

/* The text in exactly padColumnWidth cells: cut when longer, blanks after it. */
void addColumn(std::string &row, const std::string &text, int32_t w) {
  // With a proportional font the result is never below the text's length, so the cut happens only
  // in a monospaced list: there a 16-character text in a 14-cell column loses its last two
  // characters.
  const int32_t cells = padColumnWidth((int32_t)text.size(), w);
  std::string c = text.substr(0, (size_t)cells);
  c.resize((size_t)cells, ' ');
  row += c;
}

std::string fileName(const NestJobRec *job, bool dropExtension) {
  Str255 name;
  // The characters are converted in place, so this works on a copy; the job's own record must keep
  // the name that openJobMarker resolves later.
  memcpy(name, job->fileInfo.name, (size_t)job->fileInfo.name[0] + 1);
  translateChars(name[0], name + 1, 2);
  std::string s = pstr(name);
  // The length test keeps the substr below from starting before the text. The extension is matched
  // in either case.
  if (dropExtension && s.size() >= 4) {
    std::string tail = s.substr(s.size() - 4);
    for (char &c : tail) c = (char)toupper((unsigned char)c);
    if (tail == ".MRK") s.resize(s.size() - 4);
  }
  return s;
}

std::string format(const char *fmt, double v) {
  char b[64];
  snprintf(b, sizeof b, fmt, v);
  return b;
}

/* The best version's statistics copied into a running or finished job. */
void refreshBest(NestJobRec *job) {
  MrkDoc **doc = job->marker;
  // In other states, or without versions, the job keeps the figures it already has. The first
  // version in the list is taken as the best.
  if (!(job->state == kJobRunning || job->state == kJobDoneHandled || job->state == kJobStoppedHandled) ||
      !doc || !(*doc)->versions)
    return;
  const MrkVersionRec *v = (*doc)->versions;
  const int32_t n = (*doc)->versionPieceCount;
  job->bestMinutes = nestVersionMinutes(v, n);
  job->bestEfficiency = nestVersionEfficiency(v, n);
  // The version length is in millimetres: 3048 gives 304.8 cm, and for an imperial marker 304.8 /
  // 2.54 / 12 = 10 feet.
  double length = nestVersionLength(v, n) / 10.0;
  if ((*doc)->patDoc && (*(*doc)->patDoc)->units != 1) length = length / 2.54 / 12.0;
  job->bestLength = length;
}

bool busy(const NestJobRec *job) { return job->marker && (*job->marker)->busy; }

/* A job that is running, done or stopped shows its minutes; a queued or failed one, or one
   whose marker is gone, shows "---". */
bool hasRun(const NestJobRec *job) {
  // A running job is recognised by its marker's busy byte, since kJobRunning is not among the
  // states below.
  if (busy(job)) return true;
  switch (job->state) {
    case kJobDone: case kJobDoneHandled:
    case kJobStopped: case kJobStoppedHandled: return true;
    default: return false;
  }
}

std::string elapsedText(const NestJobRec *job, const char *fmt) {
  if (!hasRun(job)) return "---";
  double minutes = job->elapsedMinutes;
  // The job's field covers the current engine run only. Earlier passes are added to a local copy,
  // because checkJobOverdue compares the field itself with a limit for one section.
  addEarlierPassMinutes(&minutes, job->marker);
  return format(fmt, minutes);
}

/* The minutes at which the best version was found, once a run has found one. */
std::string bestMinutesText(const NestJobRec *job, const char *fmt) {
  // A new job is zero-filled, so an efficiency of 0 means that no version has been found yet.
  if (!hasRun(job) || job->bestEfficiency <= 0) return "---";
  return format(fmt, job->bestMinutes);
}

std::string stateText(int32_t state) {
  Str255 s;
  getJobStateText(state, s);
  return pstr(s);
}

void toPascal(const std::string &s, StringPtr out) {
  const size_t n = s.size() < 255 ? s.size() : 255;
  out[0] = (unsigned char)n;
  memcpy(out + 1, s.data(), n);
}

}  // namespace

int32_t padColumnWidth(int32_t n, int32_t w) {
  if (gJobListMono) return w;
  // The missing characters d are replaced by more than d blanks, at a rate that grows with the
  // gap. For n = 4 and w = 14, d is 10 and the column takes 4 + 17 = 21 cells; for n = 3 and w =
  // 10, 14.9 is truncated to 14. A text longer than w keeps its full length.
  const int32_t d = w - n;
  double cells;
  if (d < 0) cells = n;
  else if (d <= 5) cells = n + 1.2 * d;
  else if (d <= 10) cells = n + 1.7 * d;
  else if (d <= 17) cells = n + 2.0 * d;
  else cells = n + 2.1 * d;
  return (int32_t)cells;
}

void getJobStateText(int32_t state, StringPtr out) {
  std::string s;
  switch (state) {
    case kJobQueued: s = entry(9); break;
    case kJobRunning:
      // The star marks a queue that will stop after this job; a job still running after the queue
      // was switched off gets a text of its own.
      s = gNestQueueRunning ? (gNestStopQueueAfterRun ? "* " : "") + entry(10) : entry(20);
      break;
    case kJobDone: case kJobDoneHandled: s = entry(11); break;
    case kJobFailed: case kJobFailedHandled: s = entry(12); break;
    case kJobStopped: case kJobStoppedHandled: s = entry(24); break;
    case kJobMarkerMissing: s = entry(26); break;
    default: break;
  }
  toPascal(s, out);
}

void formatJobRow(NestJobRec *job, int32_t rowNumber, StringPtr out) {
  std::string row;
  std::string first = std::to_string(rowNumber) + ". " + fileName(job, true);
  if (first.size() > 20) {
    first.resize(18);
    first.resize(26, ' ');
    row += first;
  } else {
    addColumn(row, first, 20);
  }
  addColumn(row, stateText(job->state), 14);
  // Must come before the columns below, which read the best minutes, efficiency and length from
  // the job.
  refreshBest(job);
  addColumn(row, elapsedText(job, "%4.1f"), 15);
  addColumn(row, bestMinutesText(job, "%4.1f"), 12);
  addColumn(row, format("%5.2f", job->bestEfficiency), 12);
  addColumn(row, format("%5.2f", job->bestLength), 12);
  addColumn(row, std::to_string(job->nestTimeMin), 10);
  addColumn(row, std::to_string(job->nestStopYield), 10);
  // 250 characters fit a Str255 with its length byte; a longer row is cut here.
  row.resize(kJobRowLength, ' ');
  toPascal(row, out);
}

void formatJobHeader(void) {
  static const short kTitles[] = {13, 19, 23, 21, 22, 25, 14, 17};
  static const int32_t kWidths[] = {20, 14, 15, 12, 12, 12, 10, 10};
  std::string header;
  for (size_t k = 0; k < sizeof kTitles / sizeof kTitles[0]; k++) addColumn(header, entry(kTitles[k]), kWidths[k]);
  toPascal(header, gJobListHeader);
}

uint8_t isFontMonospaced(void) { return CharWidth('W') == CharWidth('i') ? 1 : 0; }

Handle jobListText(long *length) {
  *length = 0;
  if (!gNestJobs) return nullptr;
  // The handle starts at 1024 bytes whatever the text needs, so callers must go by *length.
  Handle h = NewHandleClear(1024);
  if (allocFailed(h)) return nullptr;
  long at = 0;
  int32_t row = 1;
  for (NestJobRec *job = gNestJobs; job; job = job->next, row++) {
    refreshBest(job);
    std::string line;
    for (const std::string &field :
         {std::to_string(row), fileName(job, false), stateText(job->state), elapsedText(job, "%3.1f"),
          bestMinutesText(job, "%3.1f"),
          format("%3.1f", job->bestEfficiency), format("%3.1f", job->bestLength),
          std::to_string(job->nestTimeMin), std::to_string(job->nestStopYield)})
      line += field + "\t";
    line += "\r";
    // A partial list is never returned: on failure the handle goes and *length is still 0.
    if (!putTextInHandle(line.data(), (long)line.size(), h, at)) {
      DisposeHandle(h);
      return nullptr;
    }
    at += (long)line.size();
  }
  *length = at;
  return h;
}

void copyJobListText(void) {
  long length = 0;
  Handle h = jobListText(&length);
  if (!h) return;
  /* The text-edit record that copies the text draws it into the current port: with the clip
     empty meanwhile, the window in front keeps what it shows. */
  RgnHandle clip = NewRgn();
  if (clip) GetClip(clip);
  const Rect none = {0, 0, 0, 0};
  ClipRect(&none);
  copyTextToScrap(length, h);
  if (clip) {
    // SetClip copies the region into the port, so the saved one can be disposed at once.
    SetClip(clip);
    DisposeRgn(clip);
  }
  DisposeHandle(h);
}
