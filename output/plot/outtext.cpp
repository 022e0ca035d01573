/*
 * outtext.cpp: the program's texts in each output's character set (see outtext.h).
 */
#include "output/plot/outtext.h"

#include <string.h>

#include "output/plot/devtext.h"
#include "output/plot/strokefont.h"
#include "platform/toolbox/codetables.h"
#include "services/util/chartables.h"
#include "services/util/versioninfo.h"

const char *const kOutputCharset = "UTF-8";

namespace {

/* Greek capitals and small letters whose transliteration takes two characters, by their
   code less 128 in the Greek character set. */
struct GreekSpelling {
  uint8_t code;
  const char *text;
};
const GreekSpelling kGreekSpellings[] = {{35, "TH"}, {37, "KS"},  {62, "PS"},
                                         {99, "ps"}, {106, "ks"}, {117, "th"}};

const char *greekSpelling(uint8_t c) {
  if (gRegionCode != kGreekRegion) return nullptr;
  for (const GreekSpelling &g : kGreekSpellings)
    if (g.code == c) return g.text;
  return nullptr;
}

/* Letters of the Mac set that a plotter's plain letter would misspell, as they are written
   out in ASCII: capitals first, then small letters. */
struct Spelling {
  uint8_t code;
  const char *upper;  /* beside a capital letter, or alone */
  const char *mixed;  /* beside a small letter */
};
const Spelling kSpellings[] = {
    {0x80, "AE", "Ae"}, {0x85, "OE", "Oe"}, {0x86, "UE", "Ue"}, {0x8A, "ae", "ae"},
    {0x9A, "oe", "oe"}, {0x9F, "ue", "ue"}, {0xA7, "SS", "ss"}, {0xAE, "AE", "AE"},
    {0xBE, "ae", "ae"}, {0xCE, "OE", "OE"}, {0xCF, "oe", "oe"},
};

/* 1 for a capital letter, 2 for a small one, 0 for anything else (program text). */
int letterCase(uint8_t b) {
  const uint32_t u = b < 0x80 ? b : tbMacCharToUnicode(b);
  if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7) || u == 0x152) return 1;
  if ((u >= 'a' && u <= 'z') || (u >= 0xDF && u <= 0xFF && u != 0xF7) || u == 0x153) return 2;
  return 0;
}

bool isLowerNeighbour(const uint8_t *text, long n, long i) {
  /* The case of the word around the letter: the next letter's, else the one before's. */
  const int next = i + 1 < n ? letterCase(text[i + 1]) : 0;
  if (next) return next == 2;
  const int before = i > 0 ? letterCase(text[i - 1]) : 0;
  return before == 2;
}

}  // namespace

std::string deviceText(const uint8_t *text, long n) {
  std::string out;
  if (!text) return out;
  /* Spellings are the Mac set's; the Greek region's high half is its own. */
  const bool spell = !gTranslateChars && gRegionCode != kGreekRegion;
  for (long i = 0; i < n; i++) {
    const uint8_t b = text[i];
    if (b < 128) {
      out += (char)b;
      continue;
    }
    const uint8_t c = (uint8_t)(b - 128);
    const char *spelled = greekSpelling(c);
    const uint8_t mapped = gHighCharMap[c];
    /* A plain letter from the map means the device has no such glyph: spell the letter out. */
    if (!spelled && spell && ((mapped | 0x20) >= 'a' && (mapped | 0x20) <= 'z'))
      for (const Spelling &s : kSpellings)
        if (s.code == b) spelled = isLowerNeighbour(text, n, i) ? s.mixed : s.upper;
    if (spelled) out += spelled;
    else out += (char)mapped;
  }
  return out;
}
