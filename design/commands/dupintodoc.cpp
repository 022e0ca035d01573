/*
 * dupintodoc.cpp: duplicating a pattern family into the document (see dupintodoc.h).
 */
#include "design/commands/dupintodoc.h"

#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"

namespace {

// Draws the next id from the document's counter. One leading underscore of the suffix is dropped,
// so "_m" is appended as "m".
void renewCopy(PatRec **p, const char *suffix, int deselect) {
  (*p)->id = (*gCurPatDoc)->nextPatId++;
  if (suffix && suffix[0]) appendPatName(p, suffix[0] == '_' ? suffix + 1 : suffix);
  if (deselect) deselectPat(p, 1);
}

}  // namespace

int dupPatIntoDoc(PatRec **pat, const char *suffix, int deselect) {
  if (!pat || !gCurPatDoc || !dupPatFamily(pat)) return 0;
  // The fresh copy is the head of the document's list, and its own linked copies are renewed along
  // with it.
  PatRec **copy = (*gCurPatDoc)->firstPat;
  renewCopy(copy, suffix, deselect);
  for (AttachLinkRec *l = (*copy)->copyLinks; l; l = l->next)
    renewCopy((PatRec **)l->object, suffix, deselect);
  return 1;
}
