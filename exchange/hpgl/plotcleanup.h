/*
 * plotcleanup.h: the steps that rebuild a plot's structure from its strokes in the current
 * document: notches from spikes, small marks and end stubs, frames, inner patterns linked to
 * their piece, spline curves from runs of nearly straight vertices, and annotations from the
 * plot's labels.
 *
 * PROVISIONAL. The steps themselves are not built yet. Until they are, each one records its
 * name in the command trace (cmdtrace.h) and changes nothing; markFramePats answers 0 (no
 * frame found). The import calls them in their fixed order all the same, so that their
 * bodies can replace these without touching the caller.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_EXCHANGE_HPGL_PLOTCLEANUP_H
#define VESTAMO_EXCHANGE_HPGL_PLOTCLEANUP_H

struct HpglPlotRec;

void convertSpikesToNotches(void);
void convertMarkPatsToNotches(void);
void convertEndStubsAll(void);
int markFramePats(void);            /* 1 when a frame was found */
void linkInnerPats(int mode);       /* 0 for the HP-GL import, 1 for the DXF import */
void smoothAllPats(void);
void labelsToAnnots(const HpglPlotRec *record);

#endif
