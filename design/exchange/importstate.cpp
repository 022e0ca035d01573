/*
 * importstate.cpp: the state of the running import (see importstate.h).
 */
#include "design/exchange/importstate.h"

#include <string.h>

Str255 gImportFileName = {0};
int32_t gDxfOrigin = 0;

void getImportFileName(StringPtr name) {
  memcpy(name, gImportFileName, (size_t)gImportFileName[0] + 1);
}
