/*
 * scrap.h: Cut, Copy and Paste of patterns, annotations and construction lines through the
 * private scrap file, and the unique names of pasted and imported patterns.
 *
 * The copied objects never travel through the clipboard as data. Copy writes them in the
 * native record format of the document files into the private scrap file of the preferences
 * folder ("Patscrap" and the program's version text, invisible; one file for every instance
 * of that version), and the clipboard only receives a token, a 'DAVU' item of 4 bytes holding
 * -1, that says the copy is in the scrap. The scrap's payload, inside the envelope of
 * scrapfile.h:
 *
 *   #  FIELD                      SIZE
 *   1  pattern count n            32-bit signed
 *   2  pattern ids                n x 32-bit: the id of each copied pattern, in record order
 *   3  pattern records            n writePat records (storage/patfile/patrecord.h)
 *   4  annotation count m         32-bit signed
 *   5  annotation records         m writeAnnotation records
 *   6  construction-line count k  32-bit signed
 *   7  construction lines         k x 25 bytes: a, b, c of a·x + b·y + c = 0 as doubles, then
 *                                 the low byte of the line's flags
 *
 * Every count is checked against the bytes left before anything is made, and the payload must
 * end with the last line.
 *
 * The system clipboard of this platform carries text only, so the token cannot reach another
 * instance through it. A token file beside the scrap stands for it (scrapfile.h): it names the
 * copy and the system clipboard's text at the moment the token was put. An instance holds the
 * token while the token file is whole, the system clipboard still holds that text (or nothing,
 * when the copy was left at quit) and, for a copy of its own, its own clipboard still holds
 * the token item; otherwise the clipboard's text is what Paste takes.
 *
 * Nothing is half done: Copy replaces the scrap whole (a temporary file that changes places
 * with it) and puts the token only after that; Cut removes nothing when Copy failed; Paste
 * reads into a document of its own and moves the objects into the current document only when
 * all of them were read and linked.
 *
 * Owns gScrapFileName, gScrapVolume, gScrapDirID, gScrapFormat and the routines below. The
 * Edit menu (design/menus) calls them, start-up, suspend and quit reach them through
 * gAppHooks (shell/app/apphooks.h), installed by design's main.
 */
#ifndef VESTAMO_DESIGN_TOOLS_SCRAP_H
#define VESTAMO_DESIGN_TOOLS_SCRAP_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct PatRec;
struct PatDoc;
struct AnnotRec;
struct ConstrLineRec;
struct ImageObjRec;
struct GarmentRec;

enum {
  kScrapNoVolume = 32767,          /* gScrapVolume while no scrap folder is known */
  /* String list 1000 */
  kErrScrapDamaged = 140,          /* the scrap could not be read: nothing pasted */
  kErrScrapNotWritten = 141,       /* the copy could not be written: clipboard unchanged */
  kErrCutNotCopied = 142,          /* Cut stopped: the copy failed, nothing removed */
  kErrScrapUnavailable = 143       /* no scrap file: Copy and Paste of patterns unavailable */
};

/* The edit commands' services (design/commands), installed by the program at start-up. The
   defaults: the first annotation's text as plain text on the clipboard; no invalidation (the
   window is updated after a cut or paste anyway); the removal mark set on the object. */
struct ScrapHooksRec {
  void (*copyAnnotTextToScrap)(PatDoc **doc);     /* the first annotation's styled text */
  void (*invalAnnot)(const AnnotRec *annot);      /* its screen rectangle invalidated */
  int (*markAnnotRemoved)(AnnotRec *annot);       /* out of view as the delete command does */
  int (*markConstrRemoved)(ConstrLineRec *line);  /*   and no longer the current line */
  int (*markImageRemoved)(ImageObjRec *image);
};
extern ScrapHooksRec gScrapHooks;

extern Str255 gScrapFileName;      /* "Patscrap" and the version text */
extern short gScrapVolume;         /* the preferences folder, kScrapNoVolume when none */
extern long gScrapDirID;
extern uint32_t gScrapFormat;      /* the clipboard format registered under "DAVU" */

/* ---- Start-up, suspend and quit ---- */
/* Finds the folder and makes the scrap file when there is none; a folder or file that cannot
   be made is reported and leaves Copy and Paste of patterns off (the program goes on). */
void openPrivateScrap(void);
/* The picture (or, for one annotation alone, the text) of the copy onto the clipboard, when
   the token is there; keepToken 1 puts the token back afterwards. 1, or 0 on failure. */
int renderScrapToClip(int32_t keepToken);
/* At quit: the picture and the whole scrap onto the clipboard, and the token file marked as
   left at quit, so that an instance started later pastes the copy. Memory too short leaves
   the clipboard as it was. */
void exportScrapAtQuit(void);

/* ---- The Edit menu ---- */
/* 1 when the copy was written and the token put; 0 after a message, the scrap and the
   clipboard as they were. */
long copySelection(void);
/* Copy, then the selection removed from view as the delete command does; 1, or 0 (nothing
   removed, the reason shown) when Copy failed. */
long cutSelection(void);
/* The scrap's objects into the current document, selected and centred in its view, or the
   clipboard's text as one new selected annotation; 1, or 0 (document unchanged, a message
   shown) when nothing could be pasted. */
long pasteClipboard(void);
long pasteScrap(void);             /* the Edit menu's name for pasteClipboard */
int canPaste(void);                /* the token or some text is on the clipboard */
/* Cut and Copy can write a copy: 0 once the start-up found no folder for the scrap. */
int scrapCopyAvailable(void);

/* ---- Pieces ---- */
int putScrapToken(void);           /* the token item and the token file; 1 or 0 */
int scrapTokenOnClipboard(void);   /* the clipboard stands for the scrap (see above) */
int writeSelPatsToScrap(short ref);
int writeSelAnnotsToScrap(short ref);
int writeSelConstrLinesToScrap(short ref);
/* Reads the scrap file at ref (from its envelope on) into the current document: 1, or 0 with
   the document unchanged after a message. */
int readScrapIntoDoc(short ref);
/* The same on bytes of a scrap file (the envelope first). */
int readScrapBytesIntoDoc(const uint8_t *aBytes, long nBytes);
/* The first n patterns and m annotations of the current document as a picture (or the one
   annotation's text) onto the clipboard; 1 or 0. */
int putPatternInClip(int32_t n, int32_t m);
/* The patterns of the garment's articles copied into the scrap, the token put and the picture
   rendered; 1 or 0. */
int copyGarmentPatsToClip(GarmentRec **garment);

/* ---- Unique names ---- */
/* The pattern at the head of the current document's list: when another visible pattern has
   its name, the name, a blank and the pattern-id counter ("%4d"). */
void uniquePastedPatName(void);
/* The same rename for pat, when another visible pattern of the current document has its
   name. */
void uniquePatName(PatRec **pat);

#endif
