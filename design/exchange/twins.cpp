/*
 * twins.cpp: the hidden twins of an imported piece follow it (see twins.h).
 */
#include "design/exchange/twins.h"

#include <string.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "design/exchange/dxftranslate.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"

namespace {

/* The hidden patterns of the document by piece name, in list order, while a layout runs. */
struct TwinIndex {
  PatDoc **doc = nullptr;
  std::unordered_map<std::string, std::vector<PatRec **>> byPiece;
};
TwinIndex *sIndex = nullptr;

bool isTwin(PatRec **q) { return ((*q)->attrs & kAttrLocked) != 0; }

// The offset is pending, so dx and dy are added to what is already there: (3, 0) moved by (2, 1)
// becomes (5, 1). The copies get the same step to keep their distance.
void moveTwin(PatRec **q, double dx, double dy) {
  const DPoint at = (*q)->pendingOffset;
  setPatOffset(q, at.x + dx, at.y + dy);
  moveCopiesWithPat(q, dx, dy);
}

}  // namespace

void beginTwinMoves(void) {
  // An index left by an earlier begin is freed first, so two begins in a row leak nothing.
  endTwinMoves();
  if (!gCurPatDoc) return;
  sIndex = new TwinIndex;
  sIndex->doc = gCurPatDoc;
  for (PatRec **q = (*gCurPatDoc)->firstPat; q; q = (*q)->next) {
    const char *piece = dxfPatText(q, kDxfInfoPieceName);
    // Nameless patterns are left out because moveHiddenTwinPats returns before the lookup for
    // them.
    if (isTwin(q) && piece[0]) sIndex->byPiece[piece].push_back(q);
  }
}

void endTwinMoves(void) {
  delete sIndex;
  sIndex = nullptr;
}

void moveHiddenTwinPats(PatRec **pat, double dx, double dy) {
  if (!pat || !gCurPatDoc) return;
  const char *piece = dxfPatText(pat, kDxfInfoPieceName);
  if (!piece[0]) return;
  // The index holds pattern handles of one document; with another document current, the list walk
  // below is used instead.
  if (sIndex && sIndex->doc == gCurPatDoc) {
    auto found = sIndex->byPiece.find(piece);
    if (found == sIndex->byPiece.end()) return;
    for (PatRec **q : found->second)
      if (q != pat) moveTwin(q, dx, dy);
    return;
  }
  for (PatRec **q = (*gCurPatDoc)->firstPat; q; q = (*q)->next) {
    if (q == pat || !isTwin(q) || strcmp(dxfPatText(q, kDxfInfoPieceName), piece) != 0) continue;
    moveTwin(q, dx, dy);
  }
}
