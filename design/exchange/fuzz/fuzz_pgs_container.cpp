// fuzz_pgs_container.cpp: the EXP container reader and the piece reader on any bytes: the
// bytes as a container whose piece streams are read, as a PGS file, and searched in recovery
// mode. Each copy is a block of exactly its size, so a read past its end is caught.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "design/exchange/pgscontainer.h"
#include "design/exchange/pgsreader.h"
#include "services/ui/alerts.h"
#include "services/ui/questions.h"

namespace {

void readAllPieces() {
  int done = 0;
  for (int guard = 0; !done && guard < 10000; guard++) readPgsPiece(&done);
}

}  // namespace

int fuzz_pgs_container(const uint8_t *data, size_t size) {
  gQuietAlerts = 1;
  gQuestionAnswer = 1;  // go on after every damaged piece
  std::vector<uint8_t> bytes(data, data + size);
  bytes.shrink_to_fit();

  gPgsRun = PgsRun{};
  std::string why;
  if (readPgsContainer(bytes.data(), (long)bytes.size(), &gPgsRun.dir, &why)) {
    gPgsRun.mode = kPgsModeExp;
    for (PgsStream &s : gPgsRun.dir.streams) s.selected = true;
    readAllPieces();
    for (const PgsSizeSet *s : {readPgsSizeSet(""), readPgsSizeSet("SET")}) (void)s;
  }
  for (int mode : {kPgsModePgs, kPgsModeRecover}) {
    gPgsRun = PgsRun{};
    gPgsRun.mode = mode;
    gPgsRun.file = bytes;
    gPgsRun.file.shrink_to_fit();
    readAllPieces();
  }
  gPgsRun = PgsRun{};
  alertLogClear();
  clearQuestionLog();
  return 0;
}
