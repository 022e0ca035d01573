/*
 * chartables.cpp: the character translation (see chartables.h).
 */
#include "shell/util/chartables.h"

// Replaces each byte of a buffer by the entry it indexes in the table chosen by direction; being
// unsigned, it stays within 0 to 255.
const unsigned char *gCharTableIn = nullptr;
const unsigned char *gCharTableOut = nullptr;

void translateChars(long count, unsigned char *buffer, short direction) {
  const unsigned char *pTable =
      direction == kToHostChars ? gCharTableIn : direction == kToFileChars ? gCharTableOut : nullptr;
  if (!pTable || !buffer) return;
  for (long i = 0; i < count; i++) buffer[i] = pTable[buffer[i]];
}
