/*
 * ringcleanup.h: the clean-up passes of a buffer ring: near twins, straight vertices and
 * spikes are removed until a full round changes nothing.
 *
 * Only vertices with a buffer distance on one of their edges are touched, so runs without a
 * buffer keep their points. The ring's first vertex is never removed (the passes start at the
 * second), so the caller's ring pointer stays valid, and no ring drops below three vertices.
 *
 * Owns the passes; the tolerances are the buffer construction's (bufoutline.h).
 */
#ifndef VESTAMO_MARKER_APP_PREFS_RINGCLEANUP_H
#define VESTAMO_MARKER_APP_PREFS_RINGCLEANUP_H

struct VertexRec;

/* Repeats the three passes until none changes the ring; near twins within 0.25 / nearScale
   (squared), spikes whose neighbours lie within 0.25 / spikeScale (squared). */
void cleanupRing(VertexRec *ring, double nearScale, double spikeScale);

/* Each pass: true when it removed a vertex; count is the ring's vertex count, kept current. */
bool removeNearTwins(VertexRec *ring, double tolSq, long *count);
bool removeStraightVertices(VertexRec *ring, long *count);
bool removeSpikes(VertexRec *ring, double tolSq, long *count);

#endif
