/*
 * importstate.cpp: the state of the running import (see importstate.h).
 */
#include "design/exchange/importstate.h"

#include <string.h>

Str255 gImportFileName = {0};
int32_t gDxfOrigin = 0;
DxfImportState gDxfImport;


void getImportFileName(StringPtr name) {
  // Copies the length byte and the text, up to 256 bytes, so the caller's buffer must hold a full
  // Str255.
  memcpy(name, gImportFileName, (size_t)gImportFileName[0] + 1);
}

void resetDxfImportState(void) {
  memset(&gDxfImport, 0, sizeof gDxfImport);
  // These follow the memset, which would otherwise zero them; gDxfOrigin lies outside the struct
  // and needs its own reset.
  gDxfImport.noBulge = 1;
  gDxfImport.metric = 1;
  gDxfImport.scale = 1.0;
  gDxfOrigin = kDxfOriginUnknown;
}

const char *dxfHeaderValue(DxfHeaderKey key) {
  if (key <= kDxfHeaderNone || key >= kDxfHeaderKeyCount) return "";
  return gDxfImport.headerValues[key];
}

int32_t dxfNoRuleNumber(void) { return gDxfOrigin == kDxfOriginBrowzwear ? -1 : 0; }
