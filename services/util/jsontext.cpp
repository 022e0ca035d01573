/*
 * jsontext.cpp: text as a JSON string literal (see jsontext.h).
 */
#include "services/util/jsontext.h"

#include <stdio.h>

#include "services/util/progtext.h"

std::string jsonString(const std::string &text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += (char)c;
    } else if (c < 0x20 || c >= 0x7f) {
      char z[8];
      snprintf(z, sizeof z, "\\u%04x", c);
      out += z;
    } else {
      out += (char)c;
    }
  }
  return out + "\"";
}

std::string jsonProgramText(const std::string &text) {
  const std::string utf8 = programTextToUtf8(text.data(), (long)text.size());
  /* The quoting's escapes for ASCII; the bytes of other characters as they are. */
  std::string out = "\"";
  for (char c : utf8) {
    if ((unsigned char)c >= 0x80) {
      out += c;
      continue;
    }
    const std::string one = jsonString(std::string(1, c));
    out += one.substr(1, one.size() - 2);
  }
  return out + "\"";
}
