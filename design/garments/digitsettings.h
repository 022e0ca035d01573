/*
 * digitsettings.h: the digitizer settings (input device, tablet model, line parameters, the
 * generic tablet's options, the pen's folder), their 542-byte file in the user's
 * application-data folder and the settings dialog (430).
 *
 * The file has no header; integers are little-endian and sit at fixed offsets (two of them
 * unaligned), strings are a length byte and up to 255 characters in a 256-byte field. It is
 * read and written field by field, never as a memory image. Every field read is checked: one
 * outside its range takes its default and the others are kept; a shorter file fills only what
 * it holds. A file under the older name is taken over (its pen folder cleared) and written
 * again under the current name. Saving goes through a temporary file renamed over the old one,
 * so a failed write leaves the previous settings.
 *
 * Owns gDigitSettings, the file format and the dialog.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_DIGITSETTINGS_H
#define VESTAMO_DESIGN_GARMENTS_DIGITSETTINGS_H

#include <stddef.h>
#include <stdint.h>

#include "platform/toolbox/types.h"

enum { kDigitSettingsSize = 542, kDigitSettingsVersion = 1000 };
enum { kDigitPortNone = 255 };
enum { kDigitSettingsDialogId = 430 };

struct DigitSettingsRec {
  int16_t version;
  int16_t inputKind;        /* 1 none, 2 serial tablet, 3 reserved, 4 digital pen */
  int16_t model;            /* 1 to 14 */
  int16_t emulation;        /* model 13: 0 to 5, the emulated model minus one */
  Str255 initString;        /* model 13: decimal byte values separated by commas */
  int32_t resolutionIndex;  /* model 13: 0 to 11 */
  uint8_t reserved1;
  uint8_t port;             /* n of the device COM n; 1 to 16, else none */
  int32_t xonXoff;          /* 1 with XON/XOFF flow control */
  int32_t reserved2;
  uint8_t dataBits;         /* 7 or 8 */
  uint8_t flowControl;      /* 0 none, 4 XON/XOFF, 1 DTR/DSR (2 RTS/CTS understood) */
  uint8_t parity;           /* 0 none, 2 even, 1 odd */
  uint8_t stopBits;         /* 0 one, 2 two */
  int32_t baudRate;         /* one of the nine rates */
  Str255 penFolder;         /* the pen's data files, in Windows path form */
};

extern DigitSettingsRec gDigitSettings;
extern const int32_t kDigitBaudRates[9];

/* The defaults: input kind 1, all else zero but what the checks fall back to. */
void defaultDigitSettings(DigitSettingsRec *rec);
/* Reads n bytes of a settings file over rec (defaults first), checking every field. */
void decodeDigitSettings(const uint8_t *bytes, size_t n, DigitSettingsRec *rec);
/* The 542 bytes of rec. */
void encodeDigitSettings(const DigitSettingsRec *rec, uint8_t out[kDigitSettingsSize]);

/* The choices of the dialog's nine pop-ups (port, baud rate, data bits, parity, stop bits,
   flow control, model, resolution, emulation) for a record, and back. A port outside 1 to 16
   shows no choice (0), and no choice stores port 255. */
void digitChoicesFromSettings(const DigitSettingsRec *rec, short choices[9]);
void digitSettingsFromChoices(const short choices[9], DigitSettingsRec *rec);

/* Fills rec from the file (defaults when there is none). */
void readDigitSettings(DigitSettingsRec *rec);
/* Writes gDigitSettings with version 1000; 1 when written. */
int writeDigitSettings(void);
/* At start-up: the settings read, digitizing switched on for an input kind other than 1. */
void initDigitizer(void);
void doDigitSettingsDialog(void);

#endif
