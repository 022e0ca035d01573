/*
 * patwalk.cpp: provisional walkers over a pattern's nodes (see patwalk.h).
 */
#include "patmodel/patwalk.h"

#include "geometry/vertex.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/pstrings.h"
#include "shell/ui/alerts.h"

static void reportUnsupported(const char *what) {
  Str255 text;
  CopyCStringToPascal(what, text);
  internalMessage(text);
}

/* The first outline vertex of the first pattern from p on that has one. */
static VertexRec *firstOutlineFrom(PatRec **p) {
  for (; p != nullptr; p = (*p)->next)
    if ((*p)->outline != nullptr) return (*p)->outline;
  return nullptr;
}

VertexRec *nextVertex(VertexRec *v, PatRec **pat) {
  if (v == nullptr) return nullptr;
  PatRec **owner = pat != nullptr ? pat : v->owner;
  if (owner == nullptr) return nullptr;
  if (v->next != nullptr && v->next != (*owner)->outline) return v->next;
  /* End of the outline: the split line would come next. */
  if ((*owner)->split != nullptr)
    reportUnsupported("nextVertex: split lines not supported yet");
  if (pat != nullptr) return nullptr;
  return firstOutlineFrom((*owner)->next);
}

VertexRec *nextPatPoint(VertexRec *p, PatRec **pat) {
  if (p == nullptr) return nullptr;
  PatRec **owner = pat != nullptr ? pat : p->owner;
  if (owner == nullptr) return nullptr;
  if (p->next != nullptr && p->next != (*owner)->innerPoints) return p->next;
  if (pat != nullptr) return nullptr;
  for (PatRec **q = (*owner)->next; q != nullptr; q = (*q)->next)
    if ((*q)->innerPoints != nullptr) return (*q)->innerPoints;
  return nullptr;
}

static void reportCopies(PatRec **pat, const char *what) {
  if ((*pat)->copyLinks != nullptr) reportUnsupported(what);
}

int forEachPatNode(PatRec **pat, int stopOnFalse, int (*callback)(VertexRec *node)) {
  if (pat == nullptr) return 0;
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat))
    if (!callback(v) && stopOnFalse) return 0;
  for (VertexRec *p = (*pat)->innerPoints; p != nullptr; p = nextPatPoint(p, pat))
    if (!callback(p) && stopOnFalse) return 0;
  reportCopies(pat, "forEachPatNode: linked copies not supported yet");
  return 1;
}

int forPatAndCopies(PatRec **pat, int (*patProc)(PatRec **pat), void (*annotProc)(AnnotRec *)) {
  int result = patProc(pat);
  reportCopies(pat, "forPatAndCopies: linked copies not supported yet");
  if (annotProc != nullptr && (*pat)->annotLinks != nullptr)
    reportUnsupported("forPatAndCopies: attached annotations not supported yet");
  return result;
}
