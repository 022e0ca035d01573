/*
 * chartables.cpp: the character translation and its tables (see chartables.h).
 */
#include "services/util/chartables.h"

#include <string.h>

#include "platform/toolbox/codetables.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "services/util/versioninfo.h"

unsigned char gCharTableIn[256];
unsigned char gCharTableOut[256];
unsigned char gTranslateChars = 0;

namespace {

/* Code page 1251 to the file character set, positions 0x80 to 0xBF; 0xC0 to 0xDF go to 0x80
   to 0x9F, 0xE0 to 0xFE stay, 0xFF goes to 0xDF. */
const unsigned char kaCyrillicHigh[64] = {
    0xAB, 0xAE, 0xB0, 0xAF, 0xD7, 0xC9, 0xA0, 0xAD, 0xA2, 0xA3, 0xBC, 0xB2, 0xBE, 0xCD, 0xCB, 0xDA,
    0xAC, 0xD4, 0xD5, 0xD2, 0xD3, 0xA5, 0xD0, 0xD1, 0xCA, 0xAA, 0xBD, 0xB3, 0xBF, 0xCE, 0xCC, 0xDB,
    0xC6, 0xD8, 0xD9, 0xB7, 0xFF, 0xC4, 0xC3, 0xA4, 0xDD, 0xA9, 0xB8, 0xC7, 0xC2, 0xB6, 0xA8, 0xBA,
    0xA1, 0xB1, 0xC5, 0xA7, 0xB4, 0xB5, 0xA6, 0xD6, 0xDE, 0xDC, 0xB9, 0xC8, 0xC0, 0xC1, 0xCF, 0xBB,
};

/* The Central European pairs, exchanged both ways. */
const unsigned char kaCentralPairs[4][2] = {{0x8A, 0xA9}, {0x8E, 0xAE}, {0x9A, 0xB9}, {0x9E, 0xBE}};

const ResType kMapResType = FOUR_CC('M', 'A', 'P', 'C');

} // namespace

void translateChars(long count, unsigned char *buffer, short direction) {
  if (!gTranslateChars || !buffer) return;
  const unsigned char *pTable =
      direction == kToHostChars ? gCharTableIn : direction == kToFileChars ? gCharTableOut : nullptr;
  if (!pTable) return;
  for (long i = 0; i < count; i++) buffer[i] = pTable[buffer[i]];
}

int regionCharTables(short regionCode, unsigned char aToFile[256], unsigned char aToHost[256]) {
  if (regionCode != 49 && regionCode != 72 && regionCode != 25) return 0;
  for (int i = 0; i < 256; i++) aToFile[i] = (unsigned char)i;
  if (regionCode == 25) {
    for (const auto &pair : kaCentralPairs) {
      aToFile[pair[0]] = pair[1];
      aToFile[pair[1]] = pair[0];
    }
  } else {
    for (int i = 0; i < 64; i++) aToFile[0x80 + i] = kaCyrillicHigh[i];
    for (int i = 0; i < 32; i++) aToFile[0xC0 + i] = (unsigned char)(0x80 + i);
    aToFile[0xFF] = 0xDF;
  }
  /* The way back is the inverse permutation. */
  for (int i = 0; i < 256; i++) aToHost[aToFile[i]] = (unsigned char)i;
  return 1;
}

void installCodeTables(void) {
  unsigned char aToFile[256], aToHost[256];
  /* The layer's input table takes host text to the file set, its output table the reverse. */
  if (regionCharTables(gRegionCode, aToFile, aToHost)) tbSetCodeTables(aToFile, aToHost);
}

void initCharTables(void) {
  unsigned char aToFile[256], aToHost[256];
  if (regionCharTables(gRegionCode, aToFile, aToHost)) {
    memcpy(gCharTableIn, aToHost, 256);
    memcpy(gCharTableOut, aToFile, 256);
    gTranslateChars = 1;
    return;
  }
  gTranslateChars = 0;
  Handle hIn = GetResource(kMapResType, 129);
  if (!hIn || GetHandleSize(hIn) < 256) return;
  memcpy(gCharTableIn, *hIn, 256);
  Handle hOut = GetResource(kMapResType, 130);
  if (!hOut || GetHandleSize(hOut) < 256) return;
  memcpy(gCharTableOut, *hOut, 256);
  gTranslateChars = 1;
}
