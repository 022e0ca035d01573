/*
 * dbpicture.cpp: the default of the picture image hook (see dbpicture.h).
 */
#include "storage/database/dbpicture.h"

#include "services/ui/alerts.h"

static Handle dbNoPictureImage(Handle) {
  internalMessageC("Pictures cannot be converted for the database: no image converter is installed.");
  return nullptr;
}

Handle (*gDbPictureImage)(Handle picture) = dbNoPictureImage;

void dbPictureStub(Handle *) {}
