/*
 * constrline.h: construction lines of a pattern document, and freeing small blocks.
 *
 * A ConstrLineRec is an implicit line a*x + b*y + c = 0 in a singly linked list of the
 * document (DocObjLists.constrLines); the builders that add lines to a document are in
 * patmodel/constrbuild.h. Owns the record; the document owns the list.
 */
#ifndef VESTAMO_GEOMETRY_CONSTRLINE_H
#define VESTAMO_GEOMETRY_CONSTRLINE_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct ConstrLineRec {
  uint16_t flags;        /* 1 when new; selection and hidden marks as for other objects */
  double a, b, c;        /* the line a*x + b*y + c = 0, normalised by its creator */
  ConstrLineRec *next;   /* following line of the document's list, nil at the end */
};

ConstrLineRec *newConstrLine(double a, double b, double c);  /* nil on failure */

/* Unlinks and disposes the successor of line (which must have one); answers line. */
ConstrLineRec *removeNextConstrLine(ConstrLineRec *line);
/* Disposes line and answers the line that followed it; the caller relinks. */
ConstrLineRec *disposeConstrLine(ConstrLineRec *line);
void disposeNodeChain(ConstrLineRec *first);   /* frees the whole list; nil does nothing */
void disposeNodeIfSet(Ptr block);              /* frees a pointer block unless nil */
void safeDisposePtr(Ptr block);                /* the same routine under its other name */

#endif
