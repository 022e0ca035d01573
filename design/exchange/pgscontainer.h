/*
 * pgscontainer.h: the compound-file container of EXP exports and the reading cursor of the PGS
 * and EXP reader.
 *
 * An EXP export is a compound file of version 3 (512-byte sectors, a FAT, a mini FAT of 64-byte
 * units for streams below 4096 bytes, 128-byte directory entries). Entries 0 to 7 are the
 * container's fixed head (the root and the storages of the groups); every entry from 8 on is a
 * stream. readPgsContainer checks every sector number, chain length, directory id and stream
 * size against the file before use and copies each stream's bytes out; the groups are then the
 * streams reachable from the fixed entries' trees.
 *
 * Owns the container layout, the stream table and the cursor; the pieces, models and size sets
 * read from the streams are in pgsreader.*.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_PGSCONTAINER_H
#define VESTAMO_DESIGN_EXCHANGE_PGSCONTAINER_H

#include <stdint.h>

#include <string>
#include <vector>

enum {
  kPgsSector = 512,        /* bytes of a sector */
  kPgsMiniSector = 64,     /* bytes of a mini-stream unit */
  kPgsMiniCutoff = 4096,   /* streams of this size and more are read from sectors */
  kPgsHeaderFat = 109,     /* FAT sector numbers the header holds */
  kPgsDirEntry = 128,      /* bytes of a directory entry */
  kPgsFixedEntries = 8,    /* the root, the six group storages and one more */
  kPgsGroups = 7           /* 0 pieces, 1 models, 3 piece attributes, 6 tables */
};

enum {
  kPgsGroupPieces = 0,
  kPgsGroupModels = 1,
  kPgsGroupAttributes = 3,
  kPgsGroupTables = 6
};

/* The bytes being read: every read checks that it lies inside [0, size). */
struct PgsCursor {
  const uint8_t *data = nullptr;
  long size = 0;
  long pos = 0;
};

extern PgsCursor gPgsCursor;

struct PgsStream {
  std::string name;        /* the entry's name as 8-bit text; empty for an unused entry */
  int group = -1;          /* 0-6, or -1 for none */
  uint32_t start = 0;
  uint32_t size = 0;
  std::vector<uint8_t> data;
  bool used = false;       /* false for an entry whose name, start and size are all zero */
  bool selected = false;
};

struct PgsDirEntryIds {
  uint32_t left, right, child;
};

struct PgsDirectory {
  std::vector<PgsStream> streams;       /* one per directory entry, in directory order */
  std::vector<PgsDirEntryIds> links;    /* the tree links of each entry */
  long groupCursor[kPgsGroups] = {};    /* the index nextGroupStream goes on from */
};

/* Reads the container from the file's bytes into dir: 1, or 0 with why set to what was wrong
   (for logs and tests; the user is told only that the container is damaged). A container with
   more FAT sectors than the header lists (a DIFAT chain) is refused. */
int readPgsContainer(const uint8_t *bytes, long size, PgsDirectory *dir, std::string *why);

/* Positions gPgsCursor at the next stream of the group after its cursor (only selected ones
   when asked): its index, or -1 when there is none. */
long nextGroupStream(PgsDirectory *dir, int group, bool selectedOnly);
/* Positions gPgsCursor at the first stream of the group with exactly that name: its index, or
   -1. */
long findGroupStream(PgsDirectory *dir, int group, const std::string &name);

#endif
