/*
 * programfile.h: where the running program's own file lies, for the files that come with it
 * (its resource file, help file and manual lie beside it).
 *
 * Nothing here keeps state.
 */
#ifndef VESTAMO_TOOLBOX_PROGRAMFILE_H
#define VESTAMO_TOOLBOX_PROGRAMFILE_H

#include <stddef.h>

/* The absolute path of the program file; false (with an empty path) when it cannot be read or
   does not fit in pathSize bytes. */
bool tbProgramFilePath(char *path, size_t pathSize);
/* The same path without its file name: the folder, "/" for the root. */
bool tbProgramFolderPath(char *path, size_t pathSize);

#endif
