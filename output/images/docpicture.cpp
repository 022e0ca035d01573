/*
 * docpicture.cpp: the preview block of pattern document files (see docpicture.h).
 */
#include "output/images/docpicture.h"

#include "storage/files/primitives.h"

int writePatPreview(PatDoc **, short ref) {
  /* No picture can be captured yet: the block holds no bytes. */
  return writeBELong(0, ref);
}
