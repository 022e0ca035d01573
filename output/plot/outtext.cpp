/*
 * outtext.cpp: the program's texts in each output's character set (see outtext.h).
 */
#include "output/plot/outtext.h"

#include <iconv.h>
#include <string.h>

#include "output/plot/devtext.h"
#include "output/plot/strokefont.h"
#include "platform/toolbox/codetables.h"
#include "services/util/chartables.h"
#include "services/util/versioninfo.h"

const char *const kOutputCharset = "UTF-8";

namespace {

/* Converts with iconv one character at a time, so that one the target lacks becomes '?'
   and the rest still comes through; 0 when the conversion cannot be opened. */
bool iconvEach(const char *to, const char *from, const std::string &in, std::string &out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == (iconv_t)-1) return false;
  size_t i = 0;
  while (i < in.size()) {
    /* One character of the source: a byte, or a whole UTF-8 sequence. */
    size_t k = 1;
    if (strcmp(from, "UTF-8") == 0) {
      const unsigned char c = (unsigned char)in[i];
      k = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
      if (i + k > in.size()) k = in.size() - i;
    }
    char src[4];
    memcpy(src, in.data() + i, k);
    char buf[8];
    char *pIn = src, *pOut = buf;
    size_t nIn = k, nOut = sizeof buf;
    if (iconv(cd, &pIn, &nIn, &pOut, &nOut) == (size_t)-1) {
      out += '?';
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    } else {
      out.append(buf, (size_t)(pOut - buf));
    }
    i += k;
  }
  iconv_close(cd);
  return true;
}

/* Latin-1 bytes as UTF-8: the reading of last resort when no conversion can be opened. */
std::string latin1ToUtf8(const std::string &bytes) {
  std::string out;
  for (unsigned char ch : bytes) {
    if (ch < 0x80) {
      out += (char)ch;
    } else {
      out += (char)(0xC0 | (ch >> 6));
      out += (char)(0x80 | (ch & 0x3F));
    }
  }
  return out;
}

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

const char *reportCharset(short regionCode) {
  switch (regionCode) {
    case 20: return "ISO-8859-7";
    case 24: return "ISO-8859-9";
    case 25: case 49: case 72: return "windows-1251";
    default: return "ISO-8859-1";
  }
}

std::string programTextToUtf8(const char *text, long n) {
  if (!text || n <= 0) return std::string();
  std::string bytes(text, (size_t)n);
  if (gTranslateChars) {
    /* A region with tables: through its table into the region's system set. */
    translateChars(n, (unsigned char *)bytes.data(), kToHostChars);
    std::string out;
    if (!iconvEach("UTF-8", reportCharset(gRegionCode), bytes, out)) return latin1ToUtf8(bytes);
    return out;
  }
  std::string out((size_t)n * 3, '\0');
  const long w = tbMacToUtf8((const uint8_t *)bytes.data(), n, out.data(), (long)out.size());
  out.resize((size_t)w);
  return out;
}

std::string programTextToUtf8(ConstStringPtr text) {
  return text ? programTextToUtf8((const char *)text + 1, text[0]) : std::string();
}

bool isUtf8(const char *text, long n) {
  const auto *p = (const unsigned char *)text;
  long i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    int k = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
    if (k == 0 || i + k > n) return false;
    uint32_t u = k == 1 ? c : (uint32_t)(c & (0x7F >> k));
    for (int j = 1; j < k; j++) {
      if ((p[i + j] & 0xC0) != 0x80) return false;
      u = (u << 6) | (p[i + j] & 0x3F);
    }
    if ((k == 3 && u < 0x800) || (k == 4 && (u < 0x10000 || u > 0x10FFFF)) || (u >= 0xD800 && u <= 0xDFFF))
      return false;
    i += k;
  }
  return true;
}

std::string fileNameToUtf8(const char *name, long n) {
  if (!name || n <= 0) return std::string();
  if (isUtf8(name, n)) return std::string(name, (size_t)n);
  return programTextToUtf8(name, n);
}

std::string fileNameToUtf8(ConstStringPtr name) {
  return name ? fileNameToUtf8((const char *)name + 1, name[0]) : std::string();
}

std::string utf8ToProgramText(const std::string &utf8) {
  if (gTranslateChars) {
    std::string bytes;
    if (!iconvEach(reportCharset(gRegionCode), "UTF-8", utf8, bytes)) bytes = utf8;
    translateChars((long)bytes.size(), (unsigned char *)bytes.data(), kToFileChars);
    return bytes;
  }
  std::string out(utf8.size(), '\0');
  const long w = tbUtf8ToMac(utf8.data(), (long)utf8.size(), (uint8_t *)out.data(), (long)out.size());
  out.resize((size_t)w);
  return out;
}

std::string fileNameToProgramText(const char *name, long n) {
  if (!name || n <= 0) return std::string();
  const std::string bytes(name, (size_t)n);
  return isUtf8(name, n) ? utf8ToProgramText(bytes) : bytes;
}

void fileNameToProgramText(ConstStringPtr name, StringPtr out) {
  const std::string text = name ? fileNameToProgramText((const char *)name + 1, name[0]) : "";
  const size_t len = text.size() < 255 ? text.size() : 255;
  memcpy(out + 1, text.data(), len);
  out[0] = (unsigned char)len;
}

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
