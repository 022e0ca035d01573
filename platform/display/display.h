/*
 * display.h: choosing where the toolbox's frame meets the screen.
 *
 * The backend is chosen once, when the program starts (displayStart): VESTAMO_DISPLAY names it ("headless" forces the
 * headless backend, which tests and CI use); without the setting, or with a name we do not have,
 * the best one available is taken: SDL when a display is there, else headless.
 *
 * This file owns the choice, reading the screen back and the dropped files; each backend lives
 * in a file of its own (headless.cpp, sdl.cpp), and the toolbox reaches it through backend.h.
 */
#ifndef VESTAMO_DISPLAY_DISPLAY_H
#define VESTAMO_DISPLAY_DISPLAY_H

#include <stddef.h>

#include "platform/toolbox/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Chooses the backend and installs it in the toolbox (platform/toolbox/backend.h). Each program
   calls it once at start; a later call installs the same choice again. */
void displayStart(void);

const char *displayBackendName(void);  /* "headless", "sdl"; "none" before displayStart */

/* The screen */
void displayPresent(void);             /* shows the frame surface now */
long displayReadScreen(uint32_t *aPixel, long nCap, short *pWidth, short *pHeight);
                                       /* copies what the screen shows (0x00RRGGBB, rows top down,
                                          at most nCap pixels) and gives its size; returns the
                                          number of pixels it holds */

/* Files handed to the program. The files of the command line come as an open request: a
   high-level event with message 'odoc'. A file dropped on a window comes as a high-level event
   with message kDropFilesMsg. The paths of both wait here in the order they came. */
enum { kDropFilesMsg = 0x64726F70 /* 'drop' */ };
Boolean displayNextDroppedFile(char *zPath, size_t nCap); /* false when none is waiting; cut
                                          paths still end in a zero byte */
long displayDroppedFileCount(void);       /* the paths waiting */
void displayDropFiles(int nFile, const char *const *azPath); /* queues the paths and one 'odoc'
                                          event: the open request of the command line */
void displayFileDropped(const char *zPath); /* queues the path and one kDropFilesMsg event */

/* Menu choices of the script: each a high-level event with message kMenuChoiceMsg, whose choice
   (menu id << 16 | item, as the menu bar returns it) waits here in the order they came. */
enum { kMenuChoiceMsg = 0x6D656E75 /* 'menu' */ };
void displayMenuChosen(short menuId, short item); /* queues the choice and one such event */
long displayNextMenuChoice(void);         /* the oldest waiting choice; 0 when none waits */

/* The frame on the screen. Rectangles are screen pixels, (top, left, bottom, right) of the
   frame's content. Placing the frame resizes the frame surface to match. */
void displayDesktopArea(struct Rect *pArea, short *pCaptionHeight); /* where a frame may stand */
void displayPlaceFrame(const struct Rect *pBounds, Boolean bMaximized); /* nil bounds: the
                                          backend chooses the position and size */
void displayFramePlacement(struct Rect *pBounds, Boolean *pMaximized);

/* The frame's close: its close box, SIGTERM and the session's end queue a high-level event
   'clos' (highlevel.h), which the program answers as it answers a quit; the close of a
   termination request asks nothing, keeps the changed documents in their autosave files and
   ends the program. */
void displayPostFrameClose(void);

/* Scripted input. When VESTAMO_EVENT_SCRIPT names a file at the first use of the display, its
   lines are fed in order once the program has called displayStartScript (when it is ready for
   input), each one once the program has handled everything before it:
     click H V [cmd] [shift] [option]   mouse-down and mouse-up at frame pixel (H, V)
     press H V [cmd] [shift] [option]   the mouse-down alone, held until a release
     move H V                           the pointer moved there (with the button as it is)
     release H V [cmd] [shift] [option] the mouse-up
     key NAME [cmd] [shift] [option]    key-down and key-up: a character, or return, enter,
                                        escape, tab, space, delete, left, right, up, down,
                                        f1, help, f6, f7
     text "..."                         a key-down and key-up for each character
     keydown NAME / keyup NAME          the key alone goes down (and is held) or comes up;
                                        NAME may also be shift, option or cmd, which every
                                        event until its keyup then carries
     wheel H V DELTA                    the mouse wheel turned at (H, V): DELTA > 0 away from
                                        the user, < 0 towards
     middle H V                         the middle button pressed at (H, V)
     wait CONDITION...                  holds the script until the program's condition hook
                                        answers true (bounded: after 30 seconds the script
                                        says so on standard error and goes on)
     wait asleep                        holds it until the program, with nothing to do, has
                                        waited for input (instead of asking again at once)
     wait seconds N                     N seconds (0 to 32767) pass on the test clock at once
                                        (tbAdvanceTestClock): idle time without sleeping; from
                                        the first such line the seconds clock moves only so
     drop PATH                          a file dropped on the frame
     close                              the frame's close box
     menu ID ITEM                       item ITEM of menu ID chosen, as the menu bar would
                                        return it (the program decides what a dimmed item does)
     shot PATH                          what the screen shows, written as PNG
   Blank lines and lines starting with '#' are skipped. While lines remain, input is not at its
   end (tbNoMoreEvents); after the last one, a headless program's input is. Faults in a line are
   told on standard error with the line's number, and the line is skipped. */
void displayStartScript(void);
void displayRunScript(const char *zPath);  /* replaces the script by that file's, started */
typedef Boolean (*DisplayConditionProcPtr)(const char *zCondition);
void displaySetScriptCondition(DisplayConditionProcPtr proc); /* nil: every condition is
                                          unknown (false) */

#ifdef __cplusplus
}
#endif

#endif
