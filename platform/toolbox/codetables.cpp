/*
 * codetables.cpp: the installed pair of character tables (see codetables.h).
 */
#include "platform/toolbox/codetables.h"

#include <cstring>
#include <string>

namespace {

bool gbTables = false;
// These hold meaningful bytes only while gbTables is true. Switching the tables off leaves the old
// contents here unread.
uint8_t gaInput[256], gaOutput[256];

void apply(const uint8_t *aTable, uint8_t *pText, long n) {
  // With no pair installed the text is left as it is, which is why callers need not ask
  // tbHasCodeTables first.
  if (!gbTables || !pText) return;
  for (long i = 0; i < n; i++) pText[i] = aTable[pText[i]];
}

/* The Mac character set above 0x7F, as Unicode. */
const uint16_t kMacRoman[128] = {
    0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8,
    0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC,
    0x2020, 0xB0, 0xA2, 0xA3, 0xA7, 0x2022, 0xB6, 0xDF, 0xAE, 0xA9, 0x2122, 0xB4, 0xA8, 0x2260, 0xC6, 0xD8,
    0x221E, 0xB1, 0x2264, 0x2265, 0xA5, 0xB5, 0x2202, 0x2211, 0x220F, 0x3C0, 0x222B, 0xAA, 0xBA, 0x3A9, 0xE6, 0xF8,
    0xBF, 0xA1, 0xAC, 0x221A, 0x192, 0x2248, 0x2206, 0xAB, 0xBB, 0x2026, 0xA0, 0xC0, 0xC3, 0xD5, 0x152, 0x153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0xF7, 0x25CA, 0xFF, 0x178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0xB7, 0x201A, 0x201E, 0x2030, 0xC2, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0xD3, 0xD4,
    0xF8FF, 0xD2, 0xDA, 0xDB, 0xD9, 0x131, 0x2C6, 0x2DC, 0xAF, 0x2D8, 0x2D9, 0x2DA, 0xB8, 0x2DD, 0x2DB, 0x2C7,
};

// The reverse of tbMacCharToUnicode: ASCII maps to itself, the rest is searched for in kMacRoman,
// whose index plus 0x80 is the character. 0x20AC sits at index 0x5B, so it gives 0xDB.
uint8_t macCharOf(uint32_t u) {
  if (u < 0x80) return static_cast<uint8_t>(u);
  for (int i = 0; i < 128; i++)
    if (kMacRoman[i] == u) return static_cast<uint8_t>(0x80 + i);
  return '?';
}

} // namespace

void tbSetCodeTables(const uint8_t aInput[256], const uint8_t aOutput[256]) {
  // The tables work only as a pair, so one nil switches both directions off.
  gbTables = aInput && aOutput;
  if (!gbTables) return;
  std::memcpy(gaInput, aInput, 256);
  std::memcpy(gaOutput, aOutput, 256);
}

Boolean tbHasCodeTables(void) { return gbTables; }

void tbTranslateToDocument(uint8_t *pText, long n) { apply(gaInput, pText, n); }

void tbTranslateToHost(uint8_t *pText, long n) { apply(gaOutput, pText, n); }

uint32_t tbMacCharToUnicode(uint8_t ch) { return ch >= 0x80 ? kMacRoman[ch - 0x80] : ch; }

int tbUnicodeToUtf8(uint32_t u, char a[3]) {
  if (u < 0x80) {
    a[0] = static_cast<char>(u);
    return 1;
  }
  if (u < 0x800) {
    a[0] = static_cast<char>(0xC0 | (u >> 6));
    a[1] = static_cast<char>(0x80 | (u & 0x3F));
    return 2;
  }
  a[0] = static_cast<char>(0xE0 | ((u >> 12) & 0x0F));
  a[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
  a[2] = static_cast<char>(0x80 | (u & 0x3F));
  return 3;
}

long tbMacToUtf8(const uint8_t *pSrc, long n, char *pDst, long nCap) {
  long w = 0;
  for (long i = 0; i < n; i++) {
    char a[3];
    const int k = tbUnicodeToUtf8(tbMacCharToUnicode(pSrc[i]), a);
    // Stops at the first character that does not fit, even if a later, shorter one would, so the
    // output is an unbroken prefix with no split sequence. A capacity of 3 * n holds any input. No
    // terminator is written.
    if (w + k > nCap) break;
    std::memcpy(pDst + w, a, static_cast<size_t>(k));
    w += k;
  }
  return w;
}

int tbUtf8SequenceLength(uint8_t lead) {
  return lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
}

int tbUtf8CodePoint(const char *pSrc, long n, uint32_t *pU) {
  const auto *p = reinterpret_cast<const uint8_t *>(pSrc);
  if (n <= 0) return 0;
  const int k = tbUtf8SequenceLength(p[0]);
  if (k == 0 || k > n) return 0;
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. For E2 82 AC,
  // u goes 0x2, 0x82, 0x20AC.
  uint32_t u = k == 1 ? p[0] : static_cast<uint32_t>(p[0] & (0x7F >> k));
  for (int j = 1; j < k; j++) {
    if ((p[j] & 0xC0) != 0x80) return 0;
    u = (u << 6) | (p[j] & 0x3F);
  }
  *pU = u;
  return k;
}

long tbUtf8ToMac(const char *pSrc, long n, uint8_t *pDst, long nCap) {
  long w = 0, i = 0;
  while (i < n && w < nCap) {
    uint32_t u = 0;
    const int k = tbUtf8CodePoint(pSrc + i, n - i, &u);
    pDst[w++] = k > 0 ? macCharOf(u) : '?';
    // A malformed byte is stepped over singly, so the loop advances and can pick up at the next
    // lead byte. A text ending in E2 82 yields two '?'.
    i += k > 0 ? k : 1;
  }
  return w;
}

Boolean tbIsUtf8(const char *text, long n) {
  const auto *p = reinterpret_cast<const unsigned char *>(text);
  long i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    // C0 and C1 could begin only overlong forms, and F5 upwards only values above 0x10FFFF, so
    // they are refused at the lead byte.
    int k = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
    if (k == 0 || i + k > n) return 0;
    uint32_t u = k == 1 ? c : static_cast<uint32_t>(c & (0x7F >> k));
    for (int j = 1; j < k; j++) {
      if ((p[i + j] & 0xC0) != 0x80) return 0;
      u = (u << 6) | (p[i + j] & 0x3F);
    }
    // Overlong forms show only in the decoded value: E0 80 80 decodes to 0, below the 0x800 where
    // three bytes start.
    if ((k == 3 && u < 0x800) || (k == 4 && (u < 0x10000 || u > 0x10FFFF)) || (u >= 0xD800 && u <= 0xDFFF))
      return 0;
    i += k;
  }
  return 1;
}

void tbShownFileName(const char *name, long n, unsigned char *out) {
  std::string text(static_cast<size_t>(n > 0 ? n : 0), '\0');
  // Each character written uses up at least one input byte, so n bytes of room are enough, and
  // resize then trims the surplus.
  if (n > 0 && tbIsUtf8(name, n))
    text.resize(static_cast<size_t>(tbUtf8ToMac(name, n, reinterpret_cast<uint8_t *>(text.data()),
                                                static_cast<long>(text.size()))));
  else if (n > 0)
    text.assign(name, static_cast<size_t>(n));
  // Cut after conversion, when a character is one byte, so no sequence is split. The end is kept:
  // 300 characters lose their first 45.
  if (text.size() > 255) text = text.substr(text.size() - 255);
  // The length now fits its byte. out must have room for 256 bytes.
  out[0] = static_cast<unsigned char>(text.size());
  memcpy(out + 1, text.data(), text.size());
}
