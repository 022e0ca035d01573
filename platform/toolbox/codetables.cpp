/*
 * codetables.cpp: the installed pair of character tables (see codetables.h).
 */
#include "platform/toolbox/codetables.h"

#include <cstring>

namespace {

bool gbTables = false;
uint8_t gaInput[256], gaOutput[256];

void apply(const uint8_t *aTable, uint8_t *pText, long n) {
  if (!gbTables || !pText) return;
  for (long i = 0; i < n; i++) pText[i] = aTable[pText[i]];
}

} // namespace

void tbSetCodeTables(const uint8_t aInput[256], const uint8_t aOutput[256]) {
  gbTables = aInput && aOutput;
  if (!gbTables) return;
  std::memcpy(gaInput, aInput, 256);
  std::memcpy(gaOutput, aOutput, 256);
}

Boolean tbHasCodeTables(void) { return gbTables; }

void tbTranslateToDocument(uint8_t *pText, long n) { apply(gaInput, pText, n); }

void tbTranslateToHost(uint8_t *pText, long n) { apply(gaOutput, pText, n); }
