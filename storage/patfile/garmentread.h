/*
 * garmentread.h: adding the patterns of a pattern document file to the current garment.
 *
 * The file is read into a temporary document that is current only while its patterns are
 * added; the document that was current before is current again afterwards, whatever happened.
 *
 * Owns readFileForGarment; the adding itself is the pattern model's (patmodel/garmentadd.h).
 */
#ifndef VESTAMO_STORAGE_PATFILE_GARMENTREAD_H
#define VESTAMO_STORAGE_PATFILE_GARMENTREAD_H

#include "platform/toolbox/types.h"

/* Reads the pattern document file name in the folder (vol, dirID) and adds its patterns to the
   current garment, the new articles naming that file. 1 when at least one pattern was added or
   updated; 0 otherwise, after the file layer's message when the file cannot be opened and
   "Couldn't read saved version!" when it cannot be read. */
int readFileForGarment(ConstStringPtr name, short vol, long dirID);

#endif
