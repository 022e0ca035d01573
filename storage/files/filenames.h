/*
 * filenames.h: judging and shaping file names: document extensions, valid names, plot-file
 * names.
 *
 * Names are length-prefixed strings compared without regard to the case of ASCII letters.
 * This file owns no state; locations are in fileinfo.h.
 */
#ifndef VESTAMO_STORAGE_FILES_FILENAMES_H
#define VESTAMO_STORAGE_FILES_FILENAMES_H

#include "platform/toolbox/files.h"
#include "services/ui/strutils.h"  /* isNativeExtension */

/* The name ends in the document's extension; the file information is not consulted. */
Boolean isPatFileName(const FInfo *info, ConstStringPtr name);
Boolean isGarFileName(const FInfo *info, ConstStringPtr name);
Boolean isGrlFileName(const FInfo *info, ConstStringPtr name);
Boolean isMrkFileName(const FInfo *info, ConstStringPtr name);

Boolean hasFileExtension(ConstStringPtr name, const char *ext);  /* ext: four characters, ".PAT";
                                                                    false below five characters */
Boolean isValidFileName(ConstStringPtr name);     /* none of / \ : * ? " < > | */
void makePlotFileName(StringPtr name, const char *suffix);  /* final .PAT/.MRK/.GAR replaced
                                                               by "." and the device's suffix */
Boolean stripMatchingExtensions(StringPtr a, StringPtr b);

#endif
