/*
 * programfile.cpp: the program file's path from the process's own link (see programfile.h).
 */
#include "platform/toolbox/programfile.h"

#include <unistd.h>

#include <cstring>

bool tbProgramFilePath(char *path, size_t pathSize) {
  if (!path || pathSize == 0) return false;
  path[0] = 0;
  ssize_t n = readlink("/proc/self/exe", path, pathSize - 1);
  if (n <= 0 || static_cast<size_t>(n) >= pathSize - 1) {
    path[0] = 0;
    return false;
  }
  path[n] = 0;
  return path[0] == '/';
}

bool tbProgramFolderPath(char *path, size_t pathSize) {
  if (!tbProgramFilePath(path, pathSize)) return false;
  char *slash = std::strrchr(path, '/');  /* an absolute path has one */
  slash[slash == path ? 1 : 0] = 0;
  return true;
}
