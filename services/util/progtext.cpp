/*
 * progtext.cpp: the program's text and the host's UTF-8 (see progtext.h).
 */
#include "services/util/progtext.h"

#include <iconv.h>
#include <string.h>

#include "platform/toolbox/codetables.h"
#include "services/util/chartables.h"
#include "services/util/versioninfo.h"

namespace {

/* Converts with iconv one character at a time, so that one the target lacks becomes '?'
   and the rest still comes through; 0 when the conversion cannot be opened. */
bool iconvEach(const char *to, const char *from, const std::string &in, std::string &out) {
  // iconv_open takes the target set first, then the source.
  iconv_t cd = iconv_open(to, from);
  if (cd == (iconv_t)-1) return false;
  size_t i = 0;
  while (i < in.size()) {
    /* One character of the source: a byte, or a whole UTF-8 sequence. */
    size_t k = 1;
    if (strcmp(from, "UTF-8") == 0) {
      const unsigned char c = (unsigned char)in[i];
      k = tbUtf8SequenceLength(c);
      // A length of 0 would keep the loop on the same byte for ever, so such a byte is taken
      // alone.
      if (k == 0) k = 1;
      // A sequence cut off by the end of the text is shortened to the bytes there are, so memcpy
      // stays inside the input.
      if (i + k > in.size()) k = in.size() - i;
    }
    char src[4];
    memcpy(src, in.data() + i, k);
    char buf[8];
    char *pIn = src, *pOut = buf;
    size_t nIn = k, nOut = sizeof buf;
    // iconv reports invalid, incomplete and unconvertible input alike with -1. A whole sequence
    // goes in at once, so a failed character leaves one '?', not one for each byte.
    if (iconv(cd, &pIn, &nIn, &pOut, &nOut) == (size_t)-1) {
      out += '?';
      // Null arguments put the descriptor back in its initial state, so the failure does not
      // affect the next character.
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
      // The top two bits go into the lead byte and the low six into the second: 0xE9 becomes 0xC3
      // 0xA9.
      out += (char)(0xC0 | (ch >> 6));
      out += (char)(0x80 | (ch & 0x3F));
    }
  }
  return out;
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
  // A copy, because translateChars changes the bytes in place and text is const.
  std::string bytes(text, (size_t)n);
  if (gTranslateChars) {
    /* A region with tables: through its table into the region's system set. */
    translateChars(n, (unsigned char *)bytes.data(), kToHostChars);
    std::string out;
    if (!iconvEach("UTF-8", reportCharset(gRegionCode), bytes, out)) return latin1ToUtf8(bytes);
    return out;
  }
  // Leaves room for three UTF-8 bytes per program byte; the resize then trims the string to the w
  // bytes written.
  std::string out((size_t)n * 3, '\0');
  const long w = tbMacToUtf8((const uint8_t *)bytes.data(), n, out.data(), (long)out.size());
  out.resize((size_t)w);
  return out;
}

bool isUtf8(const char *text, long n) { return tbIsUtf8(text, n); }

std::string fileNameToUtf8(const char *name, long n) {
  if (!name || n <= 0) return std::string();
  // Plain ASCII is UTF-8 too, so such a name returns here unchanged.
  if (isUtf8(name, n)) return std::string(name, (size_t)n);
  return programTextToUtf8(name, n);
}

std::string fileNameToUtf8(ConstStringPtr name) {
  return name ? fileNameToUtf8((const char *)name + 1, name[0]) : std::string();
}

std::string utf8ToProgramText(const std::string &utf8) {
  if (gTranslateChars) {
    std::string bytes;
    // The steps of programTextToUtf8 in reverse: first into the region's system set, then through
    // its table. If iconv cannot open, the UTF-8 bytes themselves go through the table.
    if (!iconvEach(reportCharset(gRegionCode), "UTF-8", utf8, bytes)) bytes = utf8;
    translateChars((long)bytes.size(), (unsigned char *)bytes.data(), kToFileChars);
    return bytes;
  }
  // A character takes at least one byte in UTF-8 and one in the program's set, so the result fits
  // in the input's length.
  std::string out(utf8.size(), '\0');
  const long w = tbUtf8ToMac(utf8.data(), (long)utf8.size(), (uint8_t *)out.data(), (long)out.size());
  out.resize((size_t)w);
  return out;
}

std::string fileNameToProgramText(const char *name, long n) {
  if (!name || n <= 0) return std::string();
  const std::string bytes(name, (size_t)n);
  // Bytes that are not UTF-8 count as program text already and pass unchanged, also in a region
  // with tables.
  return isUtf8(name, n) ? utf8ToProgramText(bytes) : bytes;
}

void fileNameToProgramText(ConstStringPtr name, StringPtr out) {
  // The text is complete in its own string before out is written, so out may be name;
  // fileNameToTitle relies on this.
  const std::string text = name ? fileNameToProgramText((const char *)name + 1, name[0]) : "";
  // The length must fit in the one leading byte, hence the cut at 255.
  const size_t len = text.size() < 255 ? text.size() : 255;
  memcpy(out + 1, text.data(), len);
  out[0] = (unsigned char)len;
}


void fileNameToTitle(ConstStringPtr name, StringPtr out) {
  if (isUtf8((const char *)name + 1, name[0])) {
    fileNameToProgramText(name, out);
    return;
  }
  // memcpy must not run on overlapping buffers, so the copy is skipped when out is name and the
  // translation works in place.
  if (out != name) memcpy(out, name, (size_t)name[0] + 1);
  translateChars(out[0], out + 1, kToFileChars);
}

std::string charsetToUtf8(const std::string &bytes, const char *charset) {
  std::string utf8;
  if (!iconvEach("UTF-8", charset, bytes, utf8)) {
    utf8.clear();
    // iconvEach fails only when the conversion cannot be opened, so bad bytes alone never lead
    // here. Latin-1 needs no iconv and serves when CP1252 cannot be opened either.
    if (!iconvEach("UTF-8", "CP1252", bytes, utf8)) utf8 = latin1ToUtf8(bytes);
  }
  return utf8;
}

std::string charsetToProgramText(const std::string &bytes, const char *charset) {
  // UTF-8 is the middle step, so a byte lost on the way in arrives as '?' and stays one.
  return utf8ToProgramText(charsetToUtf8(bytes, charset));
}

std::string programTextToCharset(const std::string &text, const char *charset) {
  const std::string utf8 = programTextToUtf8(text.data(), (long)text.size());
  std::string out;
  if (!iconvEach(charset, "UTF-8", utf8, out)) {
    out.clear();
    // If CP1252 cannot be opened either, the text goes out as UTF-8.
    if (!iconvEach("CP1252", "UTF-8", utf8, out)) out = utf8;
  }
  return out;
}
