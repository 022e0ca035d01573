/*
 * digitmode.h: digitizing mode (edit mode 50 of a pattern window): starting and ending it, the
 * digitizing context with the transform from tablet counts to model coordinates and the tablet
 * area shown in the window, the pick-up of decoded tablet records at idle, the button
 * dispatcher handleDigitButton (the digitizing state machine), the keys of the mode and the
 * digitizer's messages.
 *
 * The input kind of the settings (digitsettings.h) picks the device: 2 a serial tablet, 4 the
 * digital pen. The kind of the current digitizing is the shell's gDigitizerKind
 * (shell/app/apphooks.h), which the idle loop reads to poll the tablet.
 *
 * The serial port is digitport.h's, the tablet models with their record decoding
 * digitmodels.h's, the packet protocol of model 14 digitpacket.h's and the pen import
 * digitpen.h's.
 *
 * Owns gDigitizingOn, gDigitModel, gDigitContext, the record hand-over state, the pause and
 * these routines; the work record is digitwork.h's, the pattern maker digitpat.h's.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_DIGITMODE_H
#define VESTAMO_DESIGN_GARMENTS_DIGITMODE_H

#include <stdint.h>

#include <atomic>

#include "platform/toolbox/events.h"
#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

enum { kDigitKindNone = 1, kDigitKindTablet = 2, kDigitKindReserved = 3, kDigitKindPen = 4 };
enum { kDigitModelLarge = 14, kDigitModelPen = 15 };
enum { kDigitErrPortOpen = 32 };  /* entry of the error list: the port could not be opened */

/* Button codes beside those of the history (digitwork.h). */
enum {
  kDigitCodeFinishOpen = 64, kDigitCodeSave = 512, kDigitCodeAbandon = 4096,
  kDigitCodeMessage = 8192, kDigitCodeUndo = 16384, kDigitCodeFinishClosed = 32768
};

struct DigitContextRec {
  double scaleX;           /* model units per tablet count along x */
  double scaleY;           /* the same, negative: tablet y grows upward */
  double offsetX;          /* model point of tablet count (0, 0) */
  double offsetY;
  Rect area;               /* the tablet's area in model units at the scroll origin */
  int32_t gradedSizeCount; /* active sizes of the current list other than the base */
  uint8_t finished;        /* a pattern was made from the data (or they were abandoned) */
  int32_t lastMessage;     /* last digitizer message, 2 in a new context */
  int32_t madePatId;       /* id of the pattern the last finish made, 0 when none */
};

extern uint8_t gDigitizingOn;   /* digitizer input is configured (input kind not 1) */
extern int16_t gDigitModel;     /* active model: 1 to 14 tablets, 15 while the pen is replayed */
extern int32_t gDigitModel32;   /* its copy made with the context, read by the state machine */
extern DigitContextRec **gDigitContext;

/* The tablet record handed from the reader to the main thread: 5 one is waiting, 4 the main
   thread is ready for the next. The record is written and read under gDigitRecordLock
   (digitmodels.h). */
struct DigitRecord {
  float x, y;
  uint16_t button;
};
extern DigitRecord gDigitRecord;
extern std::atomic<int16_t> gDigitRecordState;
enum { kDigitRecordReady = 4, kDigitRecordWaiting = 5 };

/* The pause after a button: 12 ticks, counted instead of waited once the test clock runs. */
extern long gDigitPauseCount;

/* Starts digitizing with the configured input kind; 1 when the tool may become current. */
int handleDigitizerInput(void);
/* The idle pick-up of a waiting tablet record; 1 when one was handled. */
Boolean pollDigitRecord(void);
void handleDigitButton(uint32_t button, int32_t x, int32_t y);
void handleDigitKey(const EventRecord *event);
/* Ends the mode; 0 when the user keeps unfinished data (the mode stays). */
int exitDigitizingMode(void);
/* 1 when the window may close (it ended digitizing or was not digitizing). */
Boolean endDigitizingOnClose(WindowPtr window);
void stopDigitizing(void);

void digitWarn(int32_t n);
void digitBeep(void);
/* Shows the text of the last digitizer message (dialog 400); 0 when not digitizing. */
int doDigitMessage(void);

int newDigitContext(void);
void disposeDigitContext(void);
void showDigitArea(void);
/* Active sizes of the current size list, not counting the base. */
int32_t countGradedSizes(void);
/* Model point of tablet counts (x, y) in the context. */
void digitToModel(int32_t x, int32_t y, double *mx, double *my);

/* A mouse click of the digitizer tool in the mode: nothing (the points come from the tablet). */
long digitizerClick(int32_t how);

/* The digitizer's routines in the shell's, the documents' and the beeps' hooks (design's
   start-up; the tool entries are set beside the other tools'). */
void installDigitizer(void);

#endif
