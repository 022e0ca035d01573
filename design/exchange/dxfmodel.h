/*
 * dxfmodel.h: the exchange model, the in-memory picture of one DXF file: its blocks (one per
 * piece) with their entities sorted by exchange layer slot, the INSERT entities and the TEXT
 * entities of the ENTITIES section. The reader (dxfreader.h) fills it, the import translates
 * it into patterns and the export builds it for the writer. It gives the entities no pattern
 * meaning of its own.
 *
 * Every record is a plain record in a pointer block; every list is a growable array of record
 * pointers in a handle (count, capacity, array) that grows by its own step when an append
 * finds it full. Coordinates are doubles in file units with Y stored with its sign reversed
 * (the file's Y axis points up, the system's down). Strings are zero-terminated copies of the
 * file's value text, one pointer block each, sized to the text.
 *
 * Constructors answer nil when out of memory, having freed what they had made; disposers
 * accept nil and free a record with everything it holds; an append that cannot grow its array
 * sets the DXF out-of-memory flag (gDxfMemFailed), answers 0 and leaves the list as it was.
 *
 * Owns gDxfModel (the one model of the running import or export) and gDxfMemFailed.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_DXFMODEL_H
#define VESTAMO_DESIGN_EXCHANGE_DXFMODEL_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

enum { kDxfLayerSlots = 23, kDxfValueBytes = 256 };

/* A growable array of record pointers. */
struct DxfList {
  int32_t count;
  int32_t capacity;
  Handle array;  /* capacity pointers */
};

struct DxfVertex {
  double x, y, z;          /* 10/20/30 */
  double startWidth;       /* 40 */
  double endWidth;         /* 41 */
  double bulge;            /* 42 */
  int32_t flags;           /* 70 */
  double tangent;          /* 50: curve-fit tangent direction */
};

struct DxfPolyline {
  int32_t verticesFollow;  /* 66 */
  int32_t flags;           /* 70; 1 = closed */
  double startWidth;       /* 40: default start width */
  double endWidth;         /* 41: default end width */
  int32_t meshM, meshN;    /* 71, 72 */
  int32_t smoothM, smoothN;/* 73, 74 */
  int32_t curveType;       /* 75 */
  DxfList vertices;        /* DxfVertex, capacity 20, step 20 */
};

enum { kDxfNoValue = -9999 };  /* angle, elevation or thickness the file did not give */

struct DxfPoint {
  double x, y, z;
  double angle;            /* 50, sign reversed */
  double elevation;        /* 38 */
  double thickness;        /* 39 */
};

struct DxfLine {
  double x1, y1, z1;       /* 10/20/30 */
  double x2, y2, z2;       /* 11/21/31 */
};

struct DxfText {
  double x, y, z;          /* 10/20/30 */
  double height;           /* 40 */
  char *string;            /* 1; nil until read */
  double rotation;         /* 50, degrees */
  double xScale;           /* 41; 1.0 when not given */
  double oblique;          /* 51 */
  char *style;             /* 7 */
  int32_t genFlags;        /* 71 */
  int32_t hJustify;        /* 72 */
  int32_t vJustify;        /* 73 */
  double x2, y2, z2;       /* 11/21/31 */
};

struct DxfInsert {
  char *blockName;         /* 2 */
  double x, y, z;          /* 10/20/30 */
  double xScale, yScale, zScale;  /* 41, 42, 43: 1.0 when not given; the writer leaves them out */
  double rotation;         /* 50: degrees counter-clockwise in the file, 0 when not given */
};

struct DxfAttdef {
  double x, y, z;          /* 10/20/30 */
  double x2, y2, z2;       /* 11/21/31 */
  double height;           /* 40 */
  char *value;             /* 1: default value */
  char *tag;               /* 2 */
  char *prompt;            /* 3 */
  int32_t flags;           /* 70 */
  int32_t hJustify;        /* 72 */
  double linkX, linkY, linkZ;  /* the linked point, filled by the reader */
  int32_t linkSlot;        /* the linked layer slot, filled by the reader */
};

struct DxfCircle {
  double x, y, z;
  double radius;           /* 40 */
};

struct DxfArc {
  double x, y, z;
  double radius;           /* 40 */
  double startAngle;       /* 50, degrees as in the file */
  double endAngle;         /* 51 */
};

struct DxfEllipse {
  double x, y, z;
  double majorX, majorY, majorZ;  /* 11/21/31: end of the major axis */
  double ratio;            /* 40: minor to major */
  double startParam;       /* 41 */
  double endParam;         /* 42 */
};

struct DxfSpline {
  int32_t flags;           /* 70 */
  int32_t degree;          /* 71 */
  int32_t knotCount;       /* 72 */
  int32_t controlCount;    /* 73 */
  int32_t fitCount;        /* 74 */
  double *knots;           /* knotCount entries, made when 72 is read */
  DPoint *controls;        /* controlCount entries, made when 73 is read */
  DPoint *fits;            /* fitCount entries, made when 74 is read */
  int32_t knotsRead, controlsRead, fitsRead;  /* entries filled so far */
};

struct DxfLwPolyline {
  int32_t flags;           /* 70; 1 = closed */
  int32_t pointCount;      /* 90 */
  double elevation;        /* 38 */
  double thickness;        /* 39 */
  DPoint *points;          /* pointCount entries, made when 90 is read */
  int32_t pointsRead;
  double *bulges;          /* 42 of each point (0 where none), made with points */
};

/* The entities of one block on one layer slot. */
struct DxfLayerSet {
  DxfList polylines;       /* DxfPolyline, 2, 2 */
  DxfList points;          /* DxfPoint, 20, 20 */
  DxfList texts;           /* DxfText not beginning with "#", 5, 5 */
  DxfList lines;           /* DxfLine, 10, 10 */
  DxfList gradeLabels;     /* DxfText beginning with "#", 20, 20 */
  DxfList attdefs;         /* DxfAttdef, 20, 20 */
  DxfList circles;         /* DxfCircle, 20, 20 */
  DxfList splines;         /* DxfSpline, 20, 20 */
  DxfList arcs;            /* DxfArc, 20, 20 */
  DxfList ellipses;        /* DxfEllipse, 5, 5 */
  DxfList lwPolylines;     /* DxfLwPolyline, 20, 20 */
};

struct DxfBlock {
  char *name;              /* 2; the first field, so that messages can name the block */
  int32_t flags;           /* 70 */
  char *secondName;        /* 3 */
  double x, y, z;          /* 10/20/30: base point */
  DxfLayerSet *layers[kDxfLayerSlots];
  int32_t outlinesPassedOver; /* entities a plain drawing's outlines are made of (light
                                 polylines, splines, arcs, ellipses) that a block does not keep */
};

struct DxfModel {
  DxfList blocks;          /* DxfBlock, 10, 10, in file order */
  DxfList inserts;         /* DxfInsert, 10, 10 */
  DxfList headerTexts;     /* DxfText of the ENTITIES section, 10, 10 */
};

/* One group as read: code line and value line. */
struct DxfGroup {
  int32_t code;
  int32_t codeLen;         /* length of the code line plus one */
  char value[kDxfValueBytes];
  union {
    double real;           /* the floating-point codes */
    int32_t integer;       /* the integer codes */
  } number;
  int32_t valueLen;        /* length of the value line plus one */
};

extern DxfModel *gDxfModel;
extern Boolean gDxfMemFailed;

/* Sets gDxfMemFailed. */
void dxfOutOfMemory(void);

/* The element i (0-based) of a list, as the record type it holds. */
void *dxfListAt(const DxfList *list, int32_t i);
template <typename T>
inline T *dxfAt(const DxfList &list, int32_t i) { return static_cast<T *>(dxfListAt(&list, i)); }

DxfModel *newDxfModel(void);
DxfBlock *newDxfBlock(void);
DxfLayerSet *newDxfLayerSet(void);
DxfPolyline *newDxfPolyline(void);
DxfVertex *newDxfVertex(void);
DxfPoint *newDxfPoint(void);
DxfLine *newDxfLine(void);
DxfText *newDxfText(void);
DxfInsert *newDxfInsert(void);
DxfAttdef *newDxfAttdef(void);
DxfCircle *newDxfCircle(void);
DxfArc *newDxfArc(void);
DxfEllipse *newDxfEllipse(void);
DxfSpline *newDxfSpline(void);
DxfLwPolyline *newDxfLwPolyline(void);

void disposeDxfModel(DxfModel *model);
void disposeDxfBlock(DxfBlock *block);
void disposeDxfLayerSet(DxfLayerSet *set);
void disposeDxfPolyline(DxfPolyline *polyline);
void disposeDxfVertex(DxfVertex *vertex);
void disposeDxfPoint(DxfPoint *point);
void disposeDxfLine(DxfLine *line);
void disposeDxfText(DxfText *text);
void disposeDxfInsert(DxfInsert *insert);
void disposeDxfAttdef(DxfAttdef *attdef);
void disposeDxfCircle(DxfCircle *circle);
void disposeDxfArc(DxfArc *arc);
void disposeDxfEllipse(DxfEllipse *ellipse);
void disposeDxfSpline(DxfSpline *spline);
void disposeDxfLwPolyline(DxfLwPolyline *lwPolyline);

/* Copies; nil, with nothing left over, when out of memory. */
DxfVertex *copyDxfVertex(const DxfVertex *vertex);
DxfPolyline *copyDxfPolyline(const DxfPolyline *polyline);

/* Appends: 1 when the record was added at the end of its list. */
int appendDxfBlock(DxfModel *model, DxfBlock *block);
int appendDxfInsert(DxfModel *model, DxfInsert *insert);
int appendDxfHeaderText(DxfModel *model, DxfText *text);
int appendDxfVertex(DxfPolyline *polyline, DxfVertex *vertex);
int appendDxfPolyline(DxfLayerSet *set, DxfPolyline *polyline);
int appendDxfPoint(DxfLayerSet *set, DxfPoint *point);
int appendDxfText(DxfLayerSet *set, DxfText *text);
int appendDxfLine(DxfLayerSet *set, DxfLine *line);
int appendDxfGradeLabel(DxfLayerSet *set, DxfText *text);
int appendDxfAttdef(DxfLayerSet *set, DxfAttdef *attdef);
int appendDxfCircle(DxfLayerSet *set, DxfCircle *circle);
int appendDxfSpline(DxfLayerSet *set, DxfSpline *spline);
int appendDxfArc(DxfLayerSet *set, DxfArc *arc);
int appendDxfEllipse(DxfLayerSet *set, DxfEllipse *ellipse);
int appendDxfLwPolyline(DxfLayerSet *set, DxfLwPolyline *lwPolyline);

#endif
