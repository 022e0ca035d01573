/*
 * rescomp.h: the resource compiler, which turns the readable resource sources under resources/
 * into a program's binary resource file (the layout is laid out in platform/toolbox/resources.cpp).
 *
 * Source syntax. A source is a sequence of resource definitions; '#' starts a comment that runs to
 * the end of the line (outside strings). Each definition is
 *
 *     'TYPE' number ["name"] { body }
 *
 * where 'TYPE' is exactly four characters between single quotes, number is a decimal (or 0x hex)
 * 16-bit signed integer and the optional name is at most 255 characters. The body depends on the
 * type:
 *
 *     'STR#'  string list: lines of  index "text"  with indices from 1 in increasing order;
 *             skipped indices become empty entries (the list's count is the highest index).
 *     'STR '  one  "text".
 *     'vers'  version 10 2 0        major, minor and fix numbers (0..255 each)
 *             region 0              region code (16-bit), stored at byte 4
 *             short "10.2.0"        the short version text
 *             long "..."            the long version text
 *             (each keyword once, in any order, all four required)
 *     'MAPC'  hex "..." lines giving exactly 256 bytes.
 *     'PICT'  png "file.png"       the image as a picture of its pixels; the file is found
 *             relative to the folder of the source (or hex "..." lines of picture bytes).
 *     other   hex "..." lines: raw bytes for types whose layout belongs to a later manager.
 *
 * Strings are one line each, at most 255 bytes after escapes, and hold printable ASCII only; other
 * bytes are written as escapes, so that the source never depends on an editor's encoding:
 * \\ \" \t \n (10) \r (13) \xHH. Inside hex "...", pairs of hex digits give bytes; spaces between
 * pairs are allowed.
 *
 * This file declares the parser, the layout writer and saving; the command line lives in
 * cli/main.cpp.
 */
#ifndef VESTAMO_TOOLS_RESCOMP_H
#define VESTAMO_TOOLS_RESCOMP_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rescomp {

struct Resource {
  uint32_t type = 0;            /* four-character code */
  int16_t id = 0;               /* resource number */
  bool bNamed = false;          /* whether a name was given */
  std::string name;             /* at most 255 bytes */
  std::vector<uint8_t> aData;   /* the resource's bytes as its type lays them out */
  std::string where;            /* "file:line" of the definition, for messages */
};

/* Parses one source text, appending its resources to aOut. On a syntax error returns false and
 * sets error to "sourceName:line: message". */
bool parseResourceSource(std::string_view text, const std::string &sourceName,
                         std::vector<Resource> &aOut, std::string &error);

/* Lays the resources out as a resource file. Returns false (with error) when a type and number
 * occur twice or there are more than the file can hold. */
bool buildResourceFile(std::vector<Resource> aResource, std::vector<uint8_t> &aOut,
                       std::string &error);

/* The bytes of a picture resource that draws the PNG image at path pixel for pixel. */
bool pictureFromPNG(const std::string &path, std::vector<uint8_t> &aOut, std::string &error);

/* Both steps for one source text: what tests and small tools need. */
bool compileResourceText(std::string_view text, const std::string &sourceName,
                         std::vector<uint8_t> &aOut, std::string &error);

/* Writes the file under a temporary name beside path and renames it into place, so that a failed
 * or interrupted run never leaves a half-written file that the build would take as up to date. */
bool saveResourceFile(const std::string &path, const std::vector<uint8_t> &aBytes);

} // namespace rescomp

#endif
