/*
 * annot.h: text annotations of a document.
 *
 * PROVISIONAL. The annotation record and its operations come with the annotation module;
 * until then no annotation can be made, so every list is empty. disposeAnnotList reports a
 * non-empty list as an internal error instead of guessing at records it does not know.
 *
 * Owns nothing yet.
 */
#ifndef VESTAMO_PATMODEL_ANNOT_H
#define VESTAMO_PATMODEL_ANNOT_H

struct AnnotRec;

void disposeAnnotList(AnnotRec *first);  /* nil does nothing */

#endif
