/*
 * garmentread.cpp: adding a pattern file's patterns to the current garment (see
 * garmentread.h).
 */
#include "storage/patfile/garmentread.h"

#include "patmodel/annot.h"
#include "patmodel/garmentadd.h"
#include "patmodel/patdoc.h"
#include "services/ui/alerts.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"
#include "storage/patfile/patdocfile.h"

int readFileForGarment(ConstStringPtr name, short vol, long dirID) {
  short ref = 0;
  if (!openDocFile(name, vol, dirID, &ref, kOpenRead, kBufNone)) return 0;
  PatDoc **previous = gCurPatDoc;
  /* Making a document resets the text style of new annotations; the user's stays. */
  const AnnotTextStyle style = gCurTextStyle;
  PatDoc **doc = newPatDoc();
  gCurTextStyle = style;
  if (doc == nullptr) {
    gCurPatDoc = previous;
    closeDocFile(ref, vol);
    return 0;
  }
  gCurPatDoc = doc;
  /* So that the articles made from it name this file. */
  setFileInfoFolderFlags(&(*doc)->fileInfo, name, vol, dirID);
  if (!readPatDoc(ref)) {
    internalMessageC("Couldn't read saved version!");
    disposePatDoc(doc);
    gCurPatDoc = previous;
    closeDocFile(ref, vol);
    return 0;
  }
  int added = addDocPatsToGarment();
  disposePatDoc(doc);
  closeDocFile(ref, vol);
  gCurPatDoc = previous;
  return added;
}
