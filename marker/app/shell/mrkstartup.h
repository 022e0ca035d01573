/*
 * mrkstartup.h: the marker's own steps of start-up, the opening of a marker file by its path
 * and the handlers of the system's requests.
 *
 * marker starts through the shared entry (shell/app/startup.h: one running copy per user, a
 * later start hands its files over and ends with 0; the frame and its profile
 * Vestamo-Marker.INI), whose toolbox and application initialisation call the marker's steps
 * through gAppHooks (installed by installMarkerApp, marker/app/mrkapp.h): the marker
 * preferences, the splash's status line (entry 13 of list 1007 at size 10, 30 pixels above the
 * first text line), the layer's options, the memory check (error 5 of list 1000 and the end
 * below 200 KiB free), the window places and screen limits, the marker colours, and after the
 * stroke font the automatic-nesting settings.
 *
 * Open commands and files dropped on the frame reach openDocByPath; only names ending in ".MRK"
 * (in any case) are opened, others are passed over without a word. The first of open
 * application and open documents offers back the untitled markers the last session kept at
 * its end (gMrkAppHooks.offerKeptMarkers). Open application closes the splash and opens an
 * untitled marker window, once per run, unless a kept marker was recovered; open documents
 * closes the splash and opens each ".MRK" of its list in turn; print documents says it cannot
 * print; quit runs doQuit.
 *
 * Owns gStartTicks, gAppEventSeen, gMrkTextFont and gMrkTextSize and the layer's option values.
 * The window places and limits are the shared ones (shell/windows/docwindows.h).
 */
#ifndef VESTAMO_MARKER_APP_SHELL_MRKSTARTUP_H
#define VESTAMO_MARKER_APP_SHELL_MRKSTARTUP_H

#include <stdint.h>

#include "platform/toolbox/highlevel.h"
#include "platform/toolbox/startrec.h"
#include "platform/toolbox/types.h"

enum {
  kMrkMinFreeKiB = 200,      /* less free memory at start ends the program */
  kMrkErrNoMemory = 5,       /* error list 1000: not enough memory to start */
  kMrkMsgAlreadyOpen = 42,   /* message list 1001: the marker file is open already */
  kMrkStatusList = 1007,     /* the splash's status line: entry 13 */
  kMrkStatusEntry = 13,
  kMrkUntitledList = 1003,   /* entry 2: the title of new untitled marker windows */
  kMrkUntitledEntry = 2
};

extern uint32_t gStartTicks;        /* ticks when the application initialisation began */
extern unsigned char gAppEventSeen; /* the first open-application request has been answered */
extern short gMrkTextFont;          /* the marker's default text font (3) and size (10) */
extern short gMrkTextSize;

/* The pen positions of the splash's three text lines from the picture's frame. */
void splashTextPos1(Point topLeft, Point botRight, short *h, short *v);
void splashTextPos2(Point topLeft, Point botRight, short *h, short *v);
void splashTextPos3(Point topLeft, Point botRight, short *h, short *v);
/* The splash's status line: entry 13 of list 1007, font 3 size 10, in the foreground colour. */
void drawMrkStartStatus(void);

void setLayerOptions(void);
/* One of the layer's options changed, and its value (0 for an option the marker does not set).
   Option 95 is 1 from a resize of a marker window until the next update has drawn it. */
enum { kLayerOptionResized = 95 };
void setLayerOption(short number, long value);
long layerOption(short number);

/* The marker's resource-type procedure and its types ('MapC' and 'MAPC', the character tables,
   which load as stored) for the layer's start record: 1 for every index. */
long mrkResTypeCallback(short index, Ptr data, long size);
void fillMrkStartResTypes(StartRec *rec);
/* 1 when at least 200 KiB are free; else error 5 of list 1000 is shown and 0. */
int enoughMemoryToStart(void);
void checkMemory(void);             /* ends the program (exit code 1) below 200 KiB free */
void initScreenLimits(void);
void initWindowPlaces(void);
/* The marker's steps of the application initialisation before and after the stroke font. */
int initMarkerParts(void);
void initMarkerLateParts(void);

/* A name the marker opens: ending in ".MRK", in any case. */
int isMarkerFileName(const char *name);
/* Opens the marker file at path (in double quotes or not); other files are passed over. */
void openDocByPath(const char *path);
/* A path an open command may not open but which names an existing regular file of another
   kind (at most 255 bytes): passed over without a word, as openDocByPath passes it over. */
int isOtherRegularFile(const char *path);

OSErr handleOpenAppEvent(const AppleEvent *event, AppleEvent *reply, long refCon);
OSErr handleOpenDocsEvent(const AppleEvent *event, AppleEvent *reply, long refCon);
OSErr handlePrintDocsEvent(const AppleEvent *event, AppleEvent *reply, long refCon);
OSErr handleQuitEvent(const AppleEvent *event, AppleEvent *reply, long refCon);

#endif
