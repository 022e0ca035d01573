/*
 * plotreader.cpp: the character stream, the lexical routines, escapes, PJL lines and PE data
 * (see plotreader.h); the commands themselves are hpglinterp.cpp's.
 */
#include "exchange/hpgl/plotreader.h"

#include <ctype.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "exchange/hpgl/hpglInt.h"
#include "exchange/hpgl/hpglinterp.h"
#include "platform/toolbox/events.h"

namespace {

void writeStderr(const char *text) { fputs(text, stderr); }

constexpr int kEsc = 27, kEtx = 3;
constexpr int kTokenSize = 80;     /* numeric and PJL tokens: 79 characters and the zero */
constexpr size_t kLabelStart = 151;

/* The label buffer lives for the program run. */
char *sLabel = nullptr;
/* The message of the last fatal error, for the import's report. */
char sLastFatal[120];
size_t sLabelSize = 0;

bool isLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

void (*gHpglDiagnosticHook)(const char *text) = writeStderr;

/* ---- Stream ---- */

int hpglGetc(HpglStream *s) {
  if (s->fatal) return kHpglEOF;
  /* A termination request ends a long read as a damaged plot does: nothing of it is kept. */
  if (tbTerminationRequested()) {
    snprintf(sLastFatal, sizeof sLastFatal, "the reading was ended by a termination request");
    s->fatal = 1;
    return kHpglEOF;
  }
  if (s->nPushed > 0) return s->lastByte = s->pushed[--s->nPushed];
  int c;
  if (s->file) {
    c = getc_unlocked(s->file);
    if (c == EOF) c = kHpglEOF;
  } else {
    c = s->pos < s->size ? (int)s->data[s->pos++] : (int)kHpglEOF;
  }
  if (c == kHpglEOF) {
    s->eof = 1;
    return c;
  }
  return s->lastByte = c;
}

void hpglUngetc(HpglStream *s, int c) {
  if (c == kHpglEOF || s->nPushed >= 4) return;
  s->pushed[s->nPushed++] = c;
}

void hpglDiag(const char *format, ...) {
  char text[400];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  if (gHpglDiagnosticHook) gHpglDiagnosticHook(text);
}

void hpglParamError(HpglStream *s, int cmd, int code) {
  const char *msg = "Internal error";
  switch (code) {
    case 0: msg = "Illegal parameters"; break;
    case 1: msg = "Error in first parameter"; break;
    case 2: msg = "No second parameter"; break;
    case 3: msg = "No third parameter"; break;
    case 4: msg = "No fourth parameter"; break;
    case 98: msg = "sscanf error: corrupted file?"; break;
    default: break;
  }
  if (s->eof) {
    /* The file ended where the command wanted more: what came before it stands. */
    s->truncated = 1;
    return;
  }
  hpglDiag("\nError in command %c%c: %s\n", (cmd >> 8) & 0xFF, cmd & 0xFF, msg);
  snprintf(sLastFatal, sizeof sLastFatal, "Error in command %c%c: %s", (cmd >> 8) & 0xFF, cmd & 0xFF, msg);
  hpglDiag(" @ Cmd %ld\n", 0L);
  s->fatal = 1;
}

/* ---- Numbers, texts, symbols ---- */

int readHpglNumber(HpglStream *s, float *value) {
  int c;
  for (;;) {
    c = hpglGetc(s);
    if (c == kHpglEOF) return -1;
    if (c == '.' || c == '+' || c == '-' || (c >= '0' && c <= '9')) break;
    if (c == ';') return 1;
    if (isLetter(c) || c == kEsc) {
      hpglUngetc(s, c);
      return 1;
    }
  }
  /* A token longer than the buffer is consumed whole; its first 79 characters are converted. */
  char token[kTokenSize];
  int n = 0;
  token[n++] = (char)c;
  for (;;) {
    c = hpglGetc(s);
    if (!(c == '.' || (c >= '0' && c <= '9'))) break;
    if (n < kTokenSize - 1) token[n++] = (char)c;
  }
  hpglUngetc(s, c);
  token[n] = 0;
  /* Whole numbers of up to 18 digits (nearly every parameter of a plot) convert exactly
     through a 64-bit integer, whose conversion to float rounds once, as the scan does. */
  {
    int i = (token[0] == '+' || token[0] == '-') ? 1 : 0;
    if (n > i && n - i <= 18) {
      int64_t m = 0;
      int k = i;
      for (; k < n && token[k] >= '0' && token[k] <= '9'; k++) m = m * 10 + (token[k] - '0');
      if (k == n) {
        *value = (float)(token[0] == '-' ? -m : m);
        return 0;
      }
    }
  }
  /* strtof gives the value the formatted scan's "%f" gives for tokens of a sign, digits and
     dots, at a fraction of its cost; a token without a digit at its start is malformed. */
  char *end = nullptr;
  const float v = strtof(token, &end);
  if (end == token) return 11;
  *value = v;
  return 0;
}

int resetHpglLabelBuffer(void) {
  if (!sLabel) {
    sLabel = (char *)malloc(kLabelStart);
    if (!sLabel) return 0;
    sLabelSize = kLabelStart;
  }
  sLabel[0] = 0;
  return 1;
}

const char *hpglLastFatalMessage(void) { return sLastFatal; }

const char *hpglLabelText(void) { return sLabel ? sLabel : ""; }

int readHpglString(HpglStream *s, int terminator, int keep) {
  if (keep && !sLabel && !resetHpglLabelBuffer()) {
    hpglDiag("\nNo memory !\n");
    s->noMemory = 1;
    s->fatal = 1;
    return 0;
  }
  size_t n = 0;
  for (;;) {
    int c = hpglGetc(s);
    if (c == kHpglEOF) {
      s->truncated = 1;
      break;
    }
    const bool last = c == terminator;
    if (last && c == kEtx) break;
    if (keep) {
      /* Room for this character and the closing zero: the buffer doubles while the text holds
         more than half of it. */
      if (n + 1 > sLabelSize / 2) {
        char *p = sLabelSize < ((size_t)1 << 30) ? (char *)realloc(sLabel, sLabelSize * 2) : nullptr;
        if (!p) {
          sLabel[n < sLabelSize ? n : sLabelSize - 1] = 0;
          hpglDiag("\nNo memory !\n");
          s->noMemory = 1;
          s->fatal = 1;
          return 0;
        }
        sLabel = p;
        sLabelSize *= 2;
      }
      sLabel[n++] = (char)c;
    }
    if (last) break;
  }
  if (keep) sLabel[n] = 0;
  return 1;
}

int readSymbolChar(HpglStream *s) {
  for (;;) {
    int c = hpglGetc(s);
    if (c == '\t' || c == '\n' || c == ' ') continue;
    if (c == '\r' || c == ';' || c == kHpglEOF) return 0;
    if (c >= 33 && c <= 126) return c;
  }
}

/* ---- PE ---- */

namespace {

struct PeMode {
  int bits = 6;     /* value bits per character: 6 in 8-bit mode, 5 in 7-bit mode */
  int fraction = 0; /* fractional binary digits of the values */
};

int peCharValue(const PeMode &m, int c) {
  if (m.bits == 5) {
    c &= 0x7F;
    return c < 95 ? c - 63 : c - 95;
  }
  return c < 191 ? c - 63 : c - 191;
}

bool peTerminator(const PeMode &m, int c) { return m.bits == 5 ? (c & 0x7F) > 94 : c > 190; }

/* One number starting with c: 1 and *value, 0 when it failed (no digit, or end of file, which
   is fatal). */
int readPeNumber(HpglStream *s, const PeMode &m, int c, double *value) {
  uint64_t acc = 0;
  int digits = 0;
  while (c >= 63) {
    const int shift = digits * m.bits;
    /* Digits past 64 bits carry no value a plot can hold; they are read and dropped. */
    if (shift < 58) acc += (uint64_t)peCharValue(m, c) << shift;
    digits++;
    if (peTerminator(m, c)) break;
    c = hpglGetc(s);
    if (c == kHpglEOF) {
      hpglParamError(s, ('P' << 8) | 'E', 98);
      return 0;
    }
  }
  if (c < 63) {
    if (digits == 0) {
      /* Counted, and reported once by the import. */
      s->peErrors++;
      return 0;
    }
    hpglUngetc(s, c);
  }
  double v = (double)(acc >> 1);
  if (acc & 1) v = -v;
  /* Fractional bits: the values carry that many binary fraction digits. */
  *value = ldexp(v, -m.fraction);
  return 1;
}

}  // namespace

void readPeCommand(HpglStream *s) {
  PeMode m;
  int penUp = 0, absolute = 0;
  for (;;) {
    int c = hpglGetc(s);
    if (c == kHpglEOF) {
      s->truncated = 1;
      return;
    }
    if (c == ';') return;
    const int f = c & 0x7F;
    if (f == '7' && (c == '7' || c == '7' + 128)) {
      m.bits = 5;
    } else if (f == ':' && (c == ':' || c == ':' + 128)) {
      c = hpglGetc(s);
      if (c == kHpglEOF) {
        hpglParamError(s, ('P' << 8) | 'E', 98);
        return;
      }
      double v = 0;
      if (readPeNumber(s, m, c, &v)) hpglPeSelectPen((float)v);
    } else if (f == '<' && (c == '<' || c == '<' + 128)) {
      penUp = 1;
    } else if (f == '=' && (c == '=' || c == '=' + 128)) {
      absolute = 1;
    } else if (f == '>' && (c == '>' || c == '>' + 128)) {
      c = hpglGetc(s);
      if (c == kHpglEOF) {
        hpglParamError(s, ('P' << 8) | 'E', 98);
        return;
      }
      const int v = peCharValue(m, c);
      m.fraction = (v & 1) ? -(v / 2) : v / 2;
      if (v < 0) m.fraction = 0;  /* a character below the digits gives no count */
    } else {
      double x = 0, y = 0;
      const int okX = readPeNumber(s, m, c, &x);
      if (s->fatal) return;
      c = hpglGetc(s);
      if (c == kHpglEOF) {
        hpglParamError(s, ('P' << 8) | 'E', 98);
        return;
      }
      const int okY = readPeNumber(s, m, c, &y);
      if (s->fatal) return;
      if (okX && okY) {
        hpglPePair(penUp, absolute, (float)x, (float)y);
        penUp = 0;
        absolute = 0;
      }
    }
  }
}

/* ---- Escapes and PJL ---- */

namespace {

/* One PJL header after the universal exit: 1 back to HP-GL, 0 on as PCL. */
int parsePjlHeader(HpglStream *s) {
  for (;;) {
    char tokens[5][kTokenSize];
    int nTokens = 0, result = -1;
    bool lineDone = false;
    while (!lineDone) {
      int c = hpglGetc(s);
      /* Blanks and tabs between tokens; line ends before the first token of a line. */
      while (c == ' ' || c == '\t' || (nTokens == 0 && (c == '\r' || c == '\n'))) c = hpglGetc(s);
      if (c == kHpglEOF) return 0;
      if (c == '\r' || c == '\n') break;
      char token[kTokenSize];
      int n = 0;
      bool quoted = false;
      if (c == '=') {
        token[n++] = '=';
      } else {
        for (;;) {
          if (c == '"') {
            quoted = !quoted;
          } else {
            if (n < kTokenSize - 1) token[n++] = (char)(nTokens > 0 && !quoted ? toupper(c) : c);
          }
          c = hpglGetc(s);
          if (c == kHpglEOF) break;
          if (c == '\r' || c == '\n') {
            lineDone = true;
            break;
          }
          if (!quoted && (c == ' ' || c == '\t' || c == '=')) {
            if (c == '=') hpglUngetc(s, c);
            break;
          }
        }
      }
      token[n] = 0;
      if (nTokens < 5) memcpy(tokens[nTokens], token, (size_t)n + 1);
      nTokens++;
      if (nTokens == 1 && strcmp(token, "@PJL") != 0) {
        hpglDiag("unexpected end of a PJL header!\n");
        return 1;
      }
      if (nTokens == 2 && strcmp(token, "EOJ") == 0) result = 1;
      if (nTokens == 5 && strcmp(tokens[1], "ENTER") == 0 && strcmp(tokens[2], "LANGUAGE") == 0 &&
          strcmp(tokens[3], "=") == 0)
        result = strncmp(tokens[4], "HPGL", 4) == 0 ? 1 : 0;
      if (c == kHpglEOF) return result >= 0 ? result : 0;
    }
    if (result >= 0) return result;
  }
}

void handleEscape(HpglStream *s) {
  int c = hpglGetc(s);
  if (c == kHpglEOF) {
    hpglDiag("\nUnexpected EOF!\n");
    s->truncated = 1;
    return;
  }
  if (c == '.') {
    int d = hpglGetc(s);
    if (d == kHpglEOF) {
      hpglDiag("\nUnexpected EOF!\n");
      s->truncated = 1;
      return;
    }
    if (strchr("@HIMNPQST", d)) {
      for (;;) {
        int e = hpglGetc(s);
        if (e == kHpglEOF) {
          hpglDiag("\nUnexpected EOF!\n");
          s->truncated = 1;
          return;
        }
        if (e == ':') return;
      }
    }
    return;  /* the sequences without parameters, and any other character, end here */
  }
  int prev = kEsc, cur = c;
  bool resume = true;
  for (;;) {
    while (!(prev == kEsc && cur == '%')) {
      prev = cur;
      cur = hpglGetc(s);
      if (cur == kHpglEOF) return;
    }
    prev = cur = 0;
    bool minus = false;
    int digit = hpglGetc(s);
    if (digit == '-') {
      minus = true;
      digit = hpglGetc(s);
    }
    if (digit == kHpglEOF) {
      hpglDiag("\nUnexpected EOF!\n");
      s->truncated = 1;
      return;
    }
    if (digit != '0' && digit != '1') {
      hpglDiag("unknown escape: ESC%%%s%c", minus ? "-" : "", digit);
      if (resume) return;
      cur = digit;
      continue;
    }
    int d = hpglGetc(s);
    if (d == kHpglEOF) return;
    if (d == 'A') continue;
    if (d == 'B') return;
    if (d == '2' && minus && digit == '1') {
      const char kRest[] = "345X";
      bool uel = true;
      for (int i = 0; i < 4 && uel; i++) uel = hpglGetc(s) == kRest[i];
      if (uel) {
        if (parsePjlHeader(s) == 1) return;
        resume = false;
        continue;
      }
    } else if (d != '2') {
      hpglDiag("unknown escape: ESC%%%s%c%c\n", minus ? "-" : "", digit, d);
    }
    hpglUngetc(s, d);
    if (resume) return;
  }
}

}  // namespace

void readHpglStream(HpglStream *s) {
  initHpglReader();
  if (!resetHpglLabelBuffer()) {
    hpglDiag("\nNo memory !\n");
    s->noMemory = 1;
    s->fatal = 1;
    return;
  }
  for (;;) {
    int c = hpglGetc(s);
    if (c == kHpglEOF) {
      /* A file that stops on a mnemonic, a number or a comma was cut off inside a command; a
         terminator, a blank or a line end (the plots written without terminators) ends it. */
      const int b = s->lastByte;
      if (!s->fatal && (isLetter(b) || (b >= '0' && b <= '9') || b == ',' || b == '.' || b == '+' || b == '-'))
        s->truncated = 1;
      return;
    }
    if (c == kEsc) {
      handleEscape(s);
      s->lastByte = 0;
      continue;
    }
    if (!isLetter(c)) continue;
    int d = hpglGetc(s);
    if (d == kHpglEOF) {
      s->truncated = 1;
      return;
    }
    if (isLetter(d)) {
      execHpglCommand((c << 8) | d, s);
      if (gCurPlotRec && gCurPlotRec->overLimit) {
        s->tooLarge = 1;
        s->fatal = 1;
        return;
      }
    } else {
      hpglUngetc(s, d);
    }
  }
}

/* ---- Entries ---- */

namespace {

int statusOf(const HpglStream &s) {
  if (s.noMemory) return kHpglReadNoMemory;
  if (s.tooLarge) return kHpglReadTooLarge;
  if (gCurPlotRec) {
    gCurPlotRec->truncated = s.truncated ? 1 : 0;
    gCurPlotRec->peErrors = s.peErrors;
  }
  return s.fatal ? kHpglReadFatal : kHpglReadOK;
}

/* The common end of both entries: the record cut into polylines, or nil after a failure. */
HpglPlotRec *finishRead(HpglPlotRec *rec, int result, int *status) {
  gCurPlotRec = nullptr;
  if (status) *status = result;
  if (result == kHpglReadFatal || result == kHpglReadNoMemory || result == kHpglReadTooLarge) {
    disposePlotRec(rec);
    return nullptr;
  }
  splitPlotPolylines(rec);
  return rec;
}

}  // namespace

int readHpglToPlotRec(const char *path) {
  sLastFatal[0] = 0;
  /* Every name is a file: a leading "-" does not mean standard input. */
  FILE *f = path && path[0] ? fopen(path, "rb") : nullptr;
  if (!f) return kHpglReadCannotOpen;
  HpglStream s{};
  s.file = f;
  readHpglStream(&s);
  fclose(f);
  return statusOf(s);
}

HpglPlotRec *readPlotFile(const char *path, int *status) {
  HpglPlotRec *rec = newPlotRec();
  if (!rec) {
    if (status) *status = kHpglReadNoMemory;
    return nullptr;
  }
  gCurPlotRec = rec;
  return finishRead(rec, readHpglToPlotRec(path), status);
}

HpglPlotRec *readPlotBytes(const uint8_t *data, size_t size, int *status) {
  HpglPlotRec *rec = newPlotRec();
  if (!rec) {
    if (status) *status = kHpglReadNoMemory;
    return nullptr;
  }
  gCurPlotRec = rec;
  sLastFatal[0] = 0;
  HpglStream s{};
  s.data = data;
  s.size = size;
  readHpglStream(&s);
  return finishRead(rec, statusOf(s), status);
}
