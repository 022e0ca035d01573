/*
 * markerfuzz.h: what the fuzz targets over whole marker files share: reading bytes into a new
 * current marker through a memory stream, and one input's run (the program's lasting tables
 * made once, alerts quiet and questions answered, and afterwards every table a read made
 * dropped and no block left allocated).
 */
#ifndef VESTAMO_MARKER_FILES_FUZZ_MARKERFUZZ_H
#define VESTAMO_MARKER_FILES_FUZZ_MARKERFUZZ_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "marker/files/mrkfile.h"
#include "marker/model/mrkdoc.h"
#include "patmodel/current.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "services/ui/questions.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"
#include "storage/patfile/pendinglinks.h"

/* Reads bytes into a new current marker; nil when refused (the marker disposed). */
inline MrkDoc **fuzzReadMarkerBytes(const uint8_t *data, size_t size) {
  MrkDoc **doc = newMarkerDoc();
  if (!doc) return nullptr;
  gCurMarker = doc;
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, data, (long)size);
  int ok = 0;
  if (ref) {
    ok = readMarkerDoc(ref);
    closeDocFile(ref, 0);
    memStreamFree(&mem);
  }
  if (!ok) {
    disposeMarkerDoc(doc);
    return nullptr;
  }
  return doc;
}

/* One input's run: body(data, size) between the set-up and the checks after it. */
template <typename Body>
int fuzzMarkerRun(const uint8_t *data, size_t size, Body body) {
  static bool primed = false;
  long quiet = gQuietAlerts;
  int answer = gQuestionAnswer;
  gQuietAlerts = 1;
  gQuestionAnswer = 1;
  if (!primed) {
    /* What lasts for the program once made: the size tables and the string lists of the
       first messages. */
    if (!initSizeTables()) std::abort();
    MrkDoc **d = fuzzReadMarkerBytes(data, 0);
    (void)d;
    freePendingLinks();
    primed = true;
  }
  long before = tbMemLiveBlocks();
  MrkDoc **saved = gCurMarker;
  body(data, size);
  gCurMarker = saved;
  gCurGarment = nullptr;
  gCurPatDoc = nullptr;
  freePendingLinks();  /* the link tables a read made are not kept between inputs */
  gMemFailed = 0;
  alertLogClear();
  clearMessageLog();
  clearQuestionLog();
  gQuietAlerts = quiet;
  gQuestionAnswer = answer;
  if (tbMemLiveBlocks() != before) std::abort();
  return 0;
}

#endif
