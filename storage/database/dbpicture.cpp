/*
 * dbpicture.cpp: the defaults of the picture image hooks (see dbpicture.h).
 */
#include "storage/database/dbpicture.h"

#include "services/ui/alerts.h"

// Both hook pointers start at these fallbacks instead of null, so a caller can call through them
// untested and need only handle a nil result.
static Handle dbNoPictureImage(Handle) {
  internalMessageC("Pictures cannot be converted for the database: no image converter is installed.");
  return nullptr;
}

static Ptr dbNoPictureJPEG(Handle, int32_t *size) {
  // Callers that don't need the length may pass null.
  if (size) *size = 0;
  return nullptr;
}

Handle (*gDbPictureImage)(Handle picture) = dbNoPictureImage;
Ptr (*gDbPictureJPEG)(Handle picture, int32_t *size) = dbNoPictureJPEG;

void dbPictureStub(Handle *) {}
