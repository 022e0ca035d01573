/*
 * refreshhooks.h: the marker shell's and the marker output's services that the refresh of
 * marker pieces calls. Those folders sit above this one and install their routines at
 * start-up (marker's own buffer rule and buffered outline builder, marker/app/prefs). Until
 * then: needsBuffer and isFabricMatch apply their stated rules; the buffered ring offsets a
 * copy of the ring with the shared cut-line builder (much slower on splined outlines); picture
 * frames are added once per pattern (pictureframes.h); the palette and cursor services record
 * themselves in the command trace and change nothing.
 *
 * Owns the hook record gRefreshHooks and its defaults.
 */
#ifndef VESTAMO_MARKER_MODEL_REFRESHHOOKS_H
#define VESTAMO_MARKER_MODEL_REFRESHHOOKS_H

#include <stdint.h>

struct EdgeRec;
struct PatRec;
struct VertexRec;
struct MPieceRec;
struct MrkDoc;

struct RefreshHooks {
  /* 1 when the piece gets a buffer: mode 0x01; mode 0x08 unless all four distances are 0;
     otherwise when some outline edge has a buffer width of its own. */
  int (*needsBuffer)(PatRec **pat, uint32_t mode, const double d[4]);
  /* A new buffered copy of the ring, or nil; the ring is not changed. */
  VertexRec *(*makeBufferedRing)(VertexRec *ring, uint32_t mode, const double d[4]);
  /* The buffer width an edge has of its own (0 for none). */
  double (*edgeBufferWidth)(const EdgeRec *edge);
  /* True when the garment's fabric is the wildcard "VariousFabrics" or equals the article's. */
  bool (*isFabricMatch)(const char *garmentFabric, const char *articleFabric);
  void (*advanceBusyCursor)(void);
  void (*syncPaletteSizes)(void);
  void (*invalPieceBar)(void);
  void (*invalStatusStrip)(void);
  void (*rebuildPaletteImages)(MPieceRec **entries, MrkDoc **doc);
  /* Adds a picture frame child pattern for every picture of the pattern; 1 when done. */
  int (*addPictureFrames)(PatRec **pat, VertexRec *ring, int32_t sizeIndex);
};

extern RefreshHooks gRefreshHooks;

/* The default rules, for shells that wrap them. */
int defaultNeedsBuffer(PatRec **pat, uint32_t mode, const double d[4]);
VertexRec *defaultMakeBufferedRing(VertexRec *ring, uint32_t mode, const double d[4]);
bool defaultIsFabricMatch(const char *garmentFabric, const char *articleFabric);

#endif
