/*
 * events.h: the event manager of the toolbox layer.
 *
 * One queue of classic event records, oldest first. The display backend (platform/display) feeds
 * it with the user's input; programs and tests post into it too. The calls take events out by
 * mask: a mask has bit (1 << kind) for kinds 0 to 15 and bit 10 (highLevelEventMask) for
 * high-level events.
 *
 * Key events carry the character code in bits 0-7 of the message and the virtual key code of the
 * classic keyboard layout in bits 8-15 (0x24 Return, 0x35 Escape, 0x4C Enter, 0x7A F1, ...).
 *
 * When the queue is full the oldest event is dropped, as the classic queue did, so a runaway
 * source cannot grow the queue without bound.
 *
 * This file owns the queue and the calls that read it; where input comes from belongs to the
 * display backends, and what each event means to a window belongs to the window manager.
 */
#ifndef VESTAMO_TOOLBOX_EVENTS_H
#define VESTAMO_TOOLBOX_EVENTS_H

#include "platform/toolbox/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef uint16_t EventKind;
typedef uint16_t EventMask;
typedef uint16_t EventModifiers;
typedef struct MacRegion **RgnHandle;  /* a region of the drawing manager (regions.h) */

struct EventRecord {
  EventKind what;           /* kind, below */
  uint32_t message;         /* kind-specific: key and character codes, window, os-event code */
  uint32_t when;            /* ticks (1/60 s) when the event happened */
  struct Point where;       /* mouse position, global pixels */
  EventModifiers modifiers; /* modifier keys and flags, below */
};

/* Kinds */
enum {
  nullEvent = 0,
  mouseDown = 1,
  mouseUp = 2,
  keyDown = 3,
  keyUp = 4,
  autoKey = 5,
  updateEvt = 6,
  activateEvt = 8,
  osEvt = 15,
  kHighLevelEvent = 23
};

/* Masks */
enum {
  mDownMask = 1 << mouseDown,
  mUpMask = 1 << mouseUp,
  keyDownMask = 1 << keyDown,
  keyUpMask = 1 << keyUp,
  autoKeyMask = 1 << autoKey,
  updateMask = 1 << updateEvt,
  activMask = 1 << activateEvt,
  highLevelEventMask = 0x0400,
  osMask = 1 << osEvt,
  everyEvent = 0xFFFF
};

/* Modifiers */
enum {
  activeFlag = 0x0001, /* activate event: the window becomes active (else inactive) */
  cmdKey = 0x0100,     /* Ctrl on the PC keyboard */
  shiftKey = 0x0200,
  optionKey = 0x0800   /* Alt on the PC keyboard */
};

/* Message fields of key events */
enum {
  charCodeMask = 0x000000FF,
  keyCodeMask = 0x0000FF00
};

/* Posting */
OSErr PostEvent(EventKind eventNum, uint32_t eventMsg); /* at the current mouse position and
                                                           modifiers; paramErr for a kind outside
                                                           the masks */

/* Taking events; each gives a null event (and 0) when nothing matches */
Boolean GetNextEvent(EventMask eventMask, struct EventRecord *theEvent);
Boolean WaitNextEvent(EventMask eventMask, struct EventRecord *theEvent, uint32_t sleep,
                      RgnHandle mouseRgn); /* waits up to sleep ticks for input; returns at once
                                              when a matching event is queued, and in headless
                                              mode whenever the queue has none */
Boolean EventAvail(EventMask eventMask, struct EventRecord *theEvent); /* leaves it queued */
void FlushEvents(EventMask whichMask, EventMask stopMask); /* removes the events of whichMask that
                                                              come before the first of stopMask */

/* Mouse button */
Boolean Button(void);       /* the button is down now */
Boolean StillDown(void);    /* down, and no mouse event waiting: the press that began is on */
Boolean WaitMouseUp(void);  /* StillDown, and when it is not, takes the waiting mouse-up */
uint32_t GetDblTime(void);  /* ticks within which a second click makes a double click */

/* Input the event kinds cannot carry: the mouse wheel, the middle button, a left press while the
 * space bar is held, and the space bar going down. The backend hands it to the program's raw
 * input procedure, which may turn it into events of its own (a Windows program's window
 * procedure did this). The procedure answers true when it took the input: a left press it took
 * is then not queued. Points are global pixels; delta is the wheel's signed turn, else 0. */
enum { kRawWheel = 1, kRawMiddleDown = 2, kRawSpaceClick = 3, kRawSpaceDown = 4 };
typedef Boolean (*RawInputProcPtr)(short kind, struct Point where, short delta);
void SetRawInputProc(RawInputProcPtr proc);  /* nil: no procedure, nothing is taken */
Boolean tbRawInput(short kind, struct Point where, short delta); /* backends call it */

/* Idle work that must run again by a certain time (a caret's next blink, a tooltip's delay,
 * an autosave that falls due, a job to poll) asks for it here, in ticks of TickCount: the next
 * WaitNextEvent waits no longer than until the earliest time asked for, so that a program with
 * nothing to do can wait long for input without missing its own deadlines. A time already past
 * makes the next wait the shortest, a tick. The request holds until that time has come. */
void tbWakeBy(uint32_t tick);
void tbWakeIn(uint32_t nTicks);           /* tbWakeBy(TickCount() + nTicks) */
uint32_t tbWaitLimit(uint32_t sleep);     /* sleep shortened to the earliest time asked for */

/* End of input: true when the queue is empty and no person can add to it (headless), so that
 * waiting loops end instead of spinning forever. */
Boolean tbNoMoreEvents(void);

/* A request to terminate (SIGTERM, noted by the display's handler), honoured in every state:
 * the next pump of input turns it into the frame's close ('clos', highlevel.h), which a modal
 * dialog that is running answers like the button that changes nothing, leaving the close queued
 * for the program, which then ends without asking, keeping its changed documents in their
 * autosave files; work that runs long without taking events polls tbTerminationRequested and
 * ends early. The program calls tbTerminationAnswered when it takes up the close. */
void tbNoteTerminationSignal(void);     /* async-signal-safe: only sets the flag */
Boolean tbTakeTerminationSignal(void);  /* true once per request: its close is to be queued */
Boolean tbTerminationRequested(void);   /* a request has come and not been answered */
void tbTerminationAnswered(void);

#ifdef __cplusplus
}
#endif

#endif
