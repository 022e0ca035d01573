/*
 * filesInt.h: what the three files of the file manager share and nobody else sees.
 *
 *   dirids.cpp     volumes, the directory-id registry, default and preferences folders
 *   files.cpp      specifications, catalogue calls, create/delete/rename/move/exchange, result
 *                  codes and the fault hooks
 *   openfiles.cpp  the table of open files: open, read, write, marks, end of file, close, flush
 *
 * This header declares internal C++ helpers only; callers use files.h.
 */
#ifndef VESTAMO_TOOLBOX_FILESINT_H
#define VESTAMO_TOOLBOX_FILESINT_H

#include <sys/types.h>

#include <string>

#include "platform/toolbox/files.h"

namespace tbfiles {

/* Directory registry (dirids.cpp) */
OSErr registerDir(const std::string &path, int16_t *vRefNum, int32_t *dirID); /* path of an
                                          existing folder to its volume and stable id */
OSErr dirPath(int16_t vRefNum, int32_t dirID, std::string *path, int16_t *resolvedVol,
              int32_t *resolvedDir); /* id to a verified path; 0/0 is the default directory;
                                        the resolved pair may be nil */
void noteDirMoved(const std::string &oldPath, const std::string &newPath); /* keeps ids of a
                                          folder renamed or moved through this layer */
OSErr volumeFolder(int16_t vRefNum, std::string *path); /* some known folder on the volume */
std::string joinPath(const std::string &dir, const std::string &name);
std::string parentPath(const std::string &path);        /* the folder part of an absolute path */

/* Names, specifications and result codes (files.cpp) */
OSErr nameFromPString(ConstStringPtr name, std::string *out); /* bdNamErr for a bad name */
OSErr specPath(const FSSpec *spec, std::string *path);        /* the entry's host path */
OSErr errFromErrno(int err, OSErr accessErr); /* accessErr: the code for EACCES and EPERM */
bool faultFires(int op, OSErr *code);         /* consumes one call of op's fault schedule */

/* Open files (openfiles.cpp) */
bool isInodeOpen(dev_t dev, ino_t ino);
OSErr adoptOpenFile(int fd, bool bRead, bool bWrite, int16_t *refNum,
                    bool bHeldElsewhere = false);
      /* enters an open host descriptor in the table (closed on failure); opWrErr for a
         second reference of this program that may write the file. bHeldElsewhere: opened to
         be read because another program keeps the file open to write it */
int descriptorOfRef(int16_t refNum);      /* the host descriptor of a reference, -1 for none */

}  // namespace tbfiles

#endif
