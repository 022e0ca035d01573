/*
 * hpglreader.h: a small HP-GL reader for the tests, written from the command list and not
 * from the driver: it splits a plot file into commands the way a plotter reads it, so a test
 * can see what a device would make of the bytes.
 *
 * A command is two letters and its parameters up to the terminator (";", a carriage return or
 * a line feed) or up to the next command's letters. "LB" is the exception: its text runs up to
 * the label terminator ETX, whatever it holds. "PU" and "PD" take coordinate pairs; with no
 * pairs they only lift or lower the pen. "PA" pairs are absolute too (the driver writes no
 * relative commands). Plotter units are returned as written.
 */
#ifndef VESTAMO_OUTPUT_PLOT_TESTS_HPGLREADER_H
#define VESTAMO_OUTPUT_PLOT_TESTS_HPGLREADER_H

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

struct HpglCommand {
  std::string name;               /* two letters, upper case */
  std::string params;             /* the raw parameter text; a label's text for "LB" */
};

/* A stroke the reader traced: its pen-down polylines in plotter units. */
struct HpglPoint {
  long x, y;
};
using HpglPolyline = std::vector<HpglPoint>;

inline std::vector<HpglCommand> readHpglCommands(const std::string &bytes) {
  std::vector<HpglCommand> out;
  const char kEtxChar = 3;
  size_t i = 0, n = bytes.size();
  auto isTerminator = [](char c) { return c == ';' || c == '\r' || c == '\n'; };
  while (i < n) {
    char c = bytes[i];
    if (!std::isalpha((unsigned char)c)) {
      i++;
      continue;
    }
    if (i + 1 >= n || !std::isalpha((unsigned char)bytes[i + 1])) {
      i++;
      continue;
    }
    HpglCommand cmd;
    cmd.name = {(char)std::toupper((unsigned char)c), (char)std::toupper((unsigned char)bytes[i + 1])};
    i += 2;
    if (cmd.name == "LB") {
      /* The driver puts one blank between the command and the text. */
      if (i < n && bytes[i] == ' ') i++;
      size_t end = bytes.find(kEtxChar, i);
      if (end == std::string::npos) end = n;
      cmd.params = bytes.substr(i, end - i);
      i = end + 1;
    } else {
      size_t start = i;
      while (i < n && !isTerminator(bytes[i]) && !std::isalpha((unsigned char)bytes[i])) i++;
      cmd.params = bytes.substr(start, i - start);
    }
    out.push_back(cmd);
  }
  return out;
}

/* The texts of every label command, in file order. */
inline std::vector<std::string> hpglLabels(const std::string &bytes) {
  std::vector<std::string> out;
  for (const HpglCommand &c : readHpglCommands(bytes))
    if (c.name == "LB") out.push_back(c.params);
  return out;
}

/* The numbers of a parameter text, in order. */
inline std::vector<long> hpglNumbers(const std::string &params) {
  std::vector<long> out;
  const char *p = params.c_str();
  while (*p) {
    if (*p == '-' || std::isdigit((unsigned char)*p)) {
      char *end = nullptr;
      double v = std::strtod(p, &end);
      out.push_back((long)v);
      p = end;
    } else {
      p++;
    }
  }
  return out;
}

/* The pen-down polylines of the file: a pen-up move starts a new one, pen-down pairs extend
   the current one from the pen's position. */
inline std::vector<HpglPolyline> hpglPolylines(const std::string &bytes) {
  std::vector<HpglPolyline> out;
  bool down = false;
  HpglPoint pen{0, 0};
  bool open = false;
  for (const HpglCommand &c : readHpglCommands(bytes)) {
    if (c.name == "IN") {
      down = false;
      open = false;
      continue;
    }
    if (c.name != "PU" && c.name != "PD" && c.name != "PA") continue;
    if (c.name == "PU") down = false;
    if (c.name == "PD") down = true;
    std::vector<long> v = hpglNumbers(c.params);
    for (size_t k = 0; k + 1 < v.size(); k += 2) {
      HpglPoint p{v[k], v[k + 1]};
      if (down) {
        if (!open) {
          out.push_back({pen});
          open = true;
        }
        out.back().push_back(p);
      } else {
        open = false;
      }
      pen = p;
    }
    if (!down) open = false;
  }
  return out;
}

#endif
