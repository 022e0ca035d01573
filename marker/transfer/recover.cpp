/*
 * recover.cpp: the pieces of a marker written out as a pattern file (see recover.h).
 */
#include "marker/transfer/recover.h"

#include <utility>
#include <vector>

#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/pattern.h"
#include "patmodel/seam.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/resources.h"
#include "services/ui/dialogitems.h"
#include "services/util/chartables.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/docfiles.h"
#include "storage/files/grulerec.h"
#include "storage/files/primitives.h"
#include "storage/patfile/patdocfile.h"
#include "storage/patfile/patrecord.h"

namespace {

/* The copies being written and the garment each came from. */
std::vector<std::pair<PatRec **, MGarmentRec **>> sCopies;

/* The document of copies of every piece of the marker's garments, in garment order and each
   garment's own order; nil when the marker holds no piece or a copy cannot be made (nothing
   else is changed then). */
PatDoc **gatherCopies(MrkDoc **doc) {
  std::vector<std::pair<PatRec **, MGarmentRec **>> sources;
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next) {
    if (!(*g)->patDoc) continue;
    for (PatRec **p = (*(*g)->patDoc)->firstPat; p; p = (*p)->next)
      if (!((*p)->attrs & kAttrLinkedCopy)) sources.emplace_back(p, g);
  }
  if (sources.empty()) return nullptr;
  PatDoc **out = newPatDoc();
  if (!out) return nullptr;
  PatDoc **saved = gCurPatDoc;
  gCurPatDoc = out;
  bool ok = true;
  /* Each copy goes to the head: the last first, so that the list keeps the marker's order. */
  for (auto it = sources.rbegin(); ok && it != sources.rend(); ++it) {
    PatRec **before = (*out)->firstPat;
    if (!dupPatFamily(it->first)) {
      ok = false;
      break;
    }
    /* The garments number their patterns each on their own: the copies get ids of this
       document. */
    for (PatRec **p = (*out)->firstPat; p && p != before; p = (*p)->next) {
      (*p)->id = (*out)->nextPatId++;
      sCopies.emplace_back(p, it->second);
    }
  }
  gCurPatDoc = saved;
  if (!ok) {
    sCopies.clear();
    disposePatDoc(out);
    return nullptr;
  }
  return out;
}

}  // namespace

bool needsCutLineRebuild(const VertexRec *ring) {
  if (!ring) return false;
  const VertexRec *v = ring;
  do {
    if (v->kind == kVertexCurve && (v->flags & kVFlagDirStale)) return true;
    v = v->next;
  } while (v && v != ring);
  return false;
}

void installPatGarmentSizes(PatRec **pat) {
  MGarmentRec **owner = nullptr;
  for (const auto &c : sCopies)
    if (c.first == pat) owner = c.second;
  MrkDoc **doc = gCurMarker;
  for (MGarmentRec **g = doc ? (*doc)->garments : nullptr; g && !owner; g = (*g)->next)
    for (int32_t i = 0; i < (*g)->pieceCount && i < kMrkMaxPieces && !owner; i++)
      if ((*g)->piecePats[i] == pat) owner = g;
  if (owner && (*owner)->garmentRec) installGarmentSizes((*owner)->garmentRec);
  else gSizeCount = 0;
}

int writePatBoundsMrk(PatRec **pat, short ref) {
  if (!(*pat)->cutLine) return writeFileByte(0, ref);
  VertexRec *rebuilt = nullptr;
  if (gMrkPatExport && ((*pat)->options & kPatOptNoEdgeBuffer) &&
      needsCutLineRebuild((*pat)->outline))
    rebuilt = computeCutLineFor(pat, (*pat)->outline, (*pat)->innerPoints, nullptr);
  VertexRec *kept = (*pat)->cutLine;
  if (rebuilt) (*pat)->cutLine = rebuilt;
  const int ok = writePatCutLine(pat, ref);
  if (rebuilt) {
    (*pat)->cutLine = kept;
    disposeBound(rebuilt);
  }
  return ok;
}

long recoverPatterns(void) {
  Str255 name = "\x07Recover";
  MrkDoc **doc = gCurMarker;
  if (!doc) return 0;
  bool holdsPieces = false;
  for (MGarmentRec **g = (*doc)->garments; g && !holdsPieces; g = (*g)->next)
    holdsPieces = (*g)->patDoc && (*(*g)->patDoc)->firstPat;
  if (!holdsPieces) return 0;
  GetIndString(name, 1003, kStrRecoverName);
  if (name[0] == 0) {
    static const unsigned char kRecover[] = "\x07Recover";
    for (int i = 0; i <= kRecover[0]; i++) name[i] = kRecover[i];
  }
  translateChars(name[0], name + 1, 1);
  short vol = 0;
  long dir = 0;
  if (!askSaveFileName(0, name, &vol, &dir)) return 0;
  PatDoc **out = gatherCopies(doc);
  if (!out) return 0;
  bool created = false;
  if (fileExists(name, vol, dir) != noErr) {
    if (!createDocFile(0, name, vol, dir)) {
      sCopies.clear();
      disposePatDoc(out);
      return 0;
    }
    created = true;
  }
  startBusyCursor();
  PatDoc **saved = gCurPatDoc;
  gCurPatDoc = out;
  gMrkPatExport = 1;
  /* Every grade rule carries the size names of its piece's garment, as design reads them. */
  const Boolean namesBefore = gMarkerGRuleNames;
  gMarkerGRuleNames = 1;
  short ref = 0;
  const int ok = saveThroughTempFile(name, vol, dir, &ref, 0, kBufWrite4, writePatDoc);
  gMarkerGRuleNames = namesBefore;
  gMrkPatExport = 0;
  gCurPatDoc = saved;
  useArrowCursor();
  sCopies.clear();
  disposePatDoc(out);
  if (!ok && created) deleteDocFile(name, vol, dir);
  return ok ? 1 : 0;
}
