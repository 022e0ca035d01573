/*
 * mrkcheck.h: the command `marker --check FILE.MRK`, which reads a marker file without a
 * window and tells on one line of standard output what it holds.
 */
#ifndef VESTAMO_MARKER_FILES_MRKCHECK_H
#define VESTAMO_MARKER_FILES_MRKCHECK_H

/* When argv is "--check FILE": starts the program headless, reads the file into a new marker
   and prints {"version": V, "garments": G, "outlines": O, "pieces": P, "sizes": S,
   "placed": N, "hidden": H, "stored": T, "versions": [Y, ...], "locked": [...], "length":
   LEN, "efficiency": E, "ordered": O, "ordered_placed": C, "fields": {...}, "legal": L,
   "entries":
   [{"fabric": F, "piece": NAME, "size": SIZE, "area": A, "box": [X0, Y0, X1, Y1], "lines": K},
   ...]} with the yield of each saved version, newest first, L from gMrkCheckLegal (left out
   while it is not installed), and per piece entry its garment's fabric, its area in square
   centimetres, the box of its outline as laid in orientation 0 in centimetres and the inner
   lines it carries (its internal lines and darts); N counts the placed pieces on the marker,
   LEN, E, O and C are the status strip's figures: its length, efficiency, the pieces ordered
   and those of them placed (on folded fabric a piece laid once stands for two: its mirrored
   partner, or a second copy of its own) (exit status 0),
   or {"refused": N, "text": "..."} with the message shown (status 1). -1 for any other command
   line, which the program then runs as usual. */
int runMarkerCheck(int argc, char **argv);

struct MrkDoc;
/* Whether the marker's placed pieces lie legally (1) or not (0): the nesting driver's layout
   check, installed by the program. */
extern int (*gMrkCheckLegal)(MrkDoc **doc);

/* The program's headless start-up that the command-line modes share: the headless display,
   the resource file, the toolbox and the size buffers; marker is the running program. */
void startMarkerHeadless(void);

#endif
