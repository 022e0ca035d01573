// fuzz_pgs_import.cpp: the PGS and EXP readers and the translation on any bytes, into a
// document of its own: the bytes as an EXP container whose every piece is translated, then as a
// PGS file, then searched in recovery mode. Every pattern, rule and block must be freed again.
#include <stdint.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "design/exchange/pgsreader.h"
#include "design/exchange/pgstranslate.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/ui/alerts.h"
#include "services/ui/questions.h"

namespace {

void translateAll() {
  int done = 0;
  long vertical = 0;
  for (int guard = 0; !done && guard < 1000; guard++) {
    std::unique_ptr<PgsPiece> piece = readPgsPiece(&done);
    if (piece) translatePgsPiece(piece.get(), "FUZZ", piece->number, &vertical);
  }
}

}  // namespace

int fuzz_pgs_import(const uint8_t *data, size_t size) {
  static bool port = [] {  // the toolbox's default port, made on first use of a region
    RgnHandle r = NewRgn();
    OpenRgn();
    CloseRgn(r);
    DisposeRgn(r);
    return true;
  }();
  (void)port;
  gQuietAlerts = 1;
  gQuestionAnswer = 1;  // recover, and go on after every damaged piece
  const long before = tbMemLiveBlocks();
  for (const char *name : {"FUZZ.EXP", "FUZZ.PGS"}) {
    gCurPatDoc = newPatDoc();
    if (!gCurPatDoc) return 0;
    clearPgsWarnings();
    if (openPgsRun(name, data, (long)size)) {
      for (PgsStream &s : gPgsRun.dir.streams) s.selected = true;
      translateAll();
    }
    gPgsRun = PgsRun{};
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = nullptr;
  }
  alertLogClear();
  clearQuestionLog();
  if (tbMemLiveBlocks() != before) abort();  // a pattern, a rule or a block leaked
  return 0;
}
