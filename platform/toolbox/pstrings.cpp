/*
 * pstrings.cpp: conversions between C strings, length-prefixed strings and four-character codes.
 *
 * Every copy goes through memmove, so a conversion in place (the programs convert in the
 * caller's own buffer) and a copy between overlapping buffers are both safe.
 */
#include "platform/toolbox/pstrings.h"

#include "platform/base/checks.h"

#include <cstring>

extern "C" {

void CopyCStringToPascal(const char *src, StringPtr dst) {
  if (!dst) return;
  size_t nLen = src ? strnlen(src, kPStrMaxLength + 1) : 0;
  if (nLen > kPStrMaxLength) nLen = kPStrMaxLength;
  testcase(nLen == kPStrMaxLength);
  if (nLen > 0) std::memmove(dst + 1, src, nLen);
  dst[0] = static_cast<unsigned char>(nLen);
}

void CopyPascalStringToC(ConstStringPtr src, char *dst) {
  if (!dst) return;
  size_t nLen = src ? src[0] : 0;
  if (nLen > 0) std::memmove(dst, src + 1, nLen);
  dst[nLen] = '\0';
}

StringPtr c2pstr(char *s) {
  if (!s) return nullptr;
  CopyCStringToPascal(s, reinterpret_cast<StringPtr>(s));
  return reinterpret_cast<StringPtr>(s);
}

char *p2cstr(StringPtr s) {
  if (!s) return nullptr;
  CopyPascalStringToC(s, reinterpret_cast<char *>(s));
  return reinterpret_cast<char *>(s);
}

void OSTypeToText(OSType code, char text[5]) {
  for (int i = 0; i < 4; i++) text[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
  text[4] = '\0';
}

OSType TextToOSType(const char *text) {
  OSType code = 0;
  bool bEnded = (text == nullptr);
  for (int i = 0; i < 4; i++) {
    if (!bEnded && text[i] == '\0') bEnded = true;
    uint8_t c = bEnded ? ' ' : static_cast<uint8_t>(text[i]);
    code = (code << 8) | c;
  }
  return code;
}

}  // extern "C"
