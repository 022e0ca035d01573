/*
 * constrline.cpp: construction line records and the small-block disposers.
 *
 * Owns ConstrLineRec blocks; the document's list of them belongs to the pattern document.
 */
#include "geometry/constrline.h"

#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

ConstrLineRec *newConstrLine(double a, double b, double c) {
  /* Not zero-filled: every field is set here. */
  ConstrLineRec *line = (ConstrLineRec *)NewPtr(sizeof(ConstrLineRec));
  if (allocFailed(line)) return nullptr;
  line->flags = 1;
  line->a = a;
  line->b = b;
  line->c = c;
  line->next = nullptr;
  return line;
}

ConstrLineRec *removeNextConstrLine(ConstrLineRec *line) {
  if (line == nullptr || line->next == nullptr) return line;
  ConstrLineRec *gone = line->next;
  line->next = gone->next;
  DisposePtr((Ptr)gone);
  return line;
}

ConstrLineRec *disposeConstrLine(ConstrLineRec *line) {
  if (line == nullptr) return nullptr;
  ConstrLineRec *next = line->next;
  DisposePtr((Ptr)line);
  return next;
}

void disposeNodeChain(ConstrLineRec *first) {
  /* Walked from the head rather than recursively from the tail: the order of freeing is not
     observable, and a long list must not exhaust the stack. */
  while (first != nullptr) {
    ConstrLineRec *next = first->next;
    DisposePtr((Ptr)first);
    first = next;
  }
}

void disposeNodeIfSet(Ptr block) {
  if (block != nullptr) DisposePtr(block);
}

void safeDisposePtr(Ptr block) { disposeNodeIfSet(block); }
