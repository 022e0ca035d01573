/*
 * patrecord.cpp: the pattern record and the annotation record (layout in patrecord.h).
 */
#include "storage/patfile/patrecord.h"

#include "storage/files/fileerrors.h"

Boolean gPatReadIncomplete = 0;
Boolean gGroupIdsPending = 0;

int readPat(short ref) {
  (void)ref;
  gPatReadIncomplete = 0;
  fileInternalMessage("Reading pattern records is not available yet: ", 0);
  return 0;
}

int writePat(PatRec **pat, short ref, Boolean *skip) {
  (void)pat;
  (void)ref;
  if (skip != nullptr) *skip = 0;
  fileInternalMessage("Writing pattern records is not available yet: ", 0);
  return 0;
}

int writeAnnotation(AnnotRec *annot, short ref, Boolean *skip) {
  (void)annot;
  (void)ref;
  if (skip != nullptr) *skip = 0;
  fileInternalMessage("Writing annotation records is not available yet: ", 0);
  return 0;
}
