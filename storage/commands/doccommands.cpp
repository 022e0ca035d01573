/*
 * doccommands.cpp: provisional document commands (see doccommands.h).
 */
#include "storage/commands/doccommands.h"

#include <cstdio>

long gOpenAttemptCount = 0;
long gAutosaveCount = 0;

namespace {

void sayNotYet(const char *zWhat, const FileInfo *info) {
  gOpenAttemptCount++;
  if (info)
    std::fprintf(stderr, "%s %.*s cannot be opened yet.\n", zWhat, (int)info->name[0],
                 (const char *)info->name + 1);
  else
    std::fprintf(stderr, "%s cannot be opened yet.\n", zWhat);
}

} // namespace

int closeAllPatWindows(void) { return 1; }

int closeGarment(void) { return 1; }

void closeDocWindow(WindowPtr) {}

int isGarmentOpen(void) { return 0; }

int openGarmentCmd(void) {
  sayNotYet("Garments", nullptr);
  return 0;
}

int openGarmentFile(FileInfo *info) {
  sayNotYet("The garment", info);
  return 0;
}

int openPatternFile(FileInfo *info) {
  sayNotYet("The pattern document", info);
  return 0;
}

int checkNotAlreadyOpen(const FileInfo *) { return 1; }

int needsAutosave(PatDoc **) { return 0; }

uint32_t lastAutosaveTime(PatDoc **) { return 0; }

void autosavePatDoc(PatDoc **doc) {
  if (doc) gAutosaveCount++;
}
