/*
 * jsontext.cpp: text as a JSON string literal (see jsontext.h).
 */
#include "services/util/jsontext.h"

#include <stdio.h>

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
