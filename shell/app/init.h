/*
 * init.h: toolbox and application initialisation, and the splash window.
 *
 * initToolbox runs once at start, before the first event is read: it discards pending events,
 * checks that the resource file is open (without it the program says so and ends with 1),
 * checks the environment, sets the file and drawing globals, installs the layer's code tables,
 * loads the start-up preferences, opens the splash window with its status line, and readies
 * menus, dialogs and the cursor. initApplication then sets the layer's options and the
 * character tables, starts the image library, checks the free memory, builds the menu bar and
 * the windows' furniture, opens the private scrap, prepares printing, help, the digitizer and
 * the plot defaults, allocates the default plot configuration (a failure is fatal), installs
 * the high-level handlers, the size-name buffers and the stroke font, sets the tracking mask
 * and reads the database folder preferences.
 *
 * Those are design's steps; where a program starts its own way (the preferences read, the
 * splash's status line and text positions, the layer's options, the steps between the character
 * tables and the handlers, the steps after the stroke font) start-up calls it through gAppHooks
 * (apphooks.h), whose defaults are design's.
 *
 * The splash window (template 129, picture 6001) stays up until the first open-application
 * or open-documents request is answered by a click or a key, or two seconds after that request
 * came, when it goes by itself (dismissSplash).
 *
 * Owns the resource check, the start-up order, the splash and the start globals below.
 */
#ifndef VESTAMO_SHELL_APP_INIT_H
#define VESTAMO_SHELL_APP_INIT_H

#include <stdint.h>

#include "platform/toolbox/pictures.h"
#include "platform/toolbox/windows.h"
#include "services/util/versioninfo.h"  /* gRegionCode */

struct PlotConfig;

extern short gAppResFile;          /* the resource file current after the resource check; -1 before */
extern WindowPtr gSplashWindow;    /* nil when closed */
extern PicHandle gSplashPicture;   /* picture 6001 */
extern uint16_t gTrackEventMask;   /* mask of the modal tracking loops; 62 after start-up */
extern void *gMemReserve;          /* 512 bytes handed to the memory manager */
extern PlotConfig *gDefPlotConfig; /* the default plot configuration, a pointer block */

void initToolbox(void);
int initApplication(void);         /* 0 when it stopped early */
/* design's own steps of initApplication, the default of gAppHooks.initProgramParts: 0 when the
   default plot configuration could not be had. */
int initDesignParts(void);
/* design's status line on the splash, the default of gAppHooks.drawStartStatus. */
void drawDesignStartStatus(void);

void checkEnvironment(void);       /* ends the program (exit code 1) when the FPU check fails */
void checkResourceFile(void);      /* ends the program (exit code 1) when the file is not open */
void resourceFileFailure(void);    /* tells the user, then waits for a mouse press */
void initMemory(void);             /* ends the program (exit code 1) below 50 KiB free */
void setPlatformOptions(void);
void initScrap(void);
int allocDefPlotConfig(void);      /* 0 when it could not be had (after the fatal path) */

void openSplashWindow(void);
void drawSplash(void);
void drawVersionText(const Rect *frame);
Rect splashPictureFrame(void);     /* picture 6001's frame, (0, 0) at its top-left corner */
/* design's pen positions of the splash's version lines 1 to 3 from the picture's frame: (174,
   215), (174, 235) and (194, 312) from its top-left corner; the default of
   gAppHooks.splashTextPos. */
void splashLinePos(int line, const Rect *frame, short *h, short *v);
void setSplashTitleStyle(void);
void drawSplashStatus(ConstStringPtr text);
void dismissSplash(void);

#endif
