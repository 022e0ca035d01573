/*
 * mrkprefs.h: the marker's preference settings, their snapshot record MrkPrefsRec and its file.
 *
 * The program reads the setting variables (g + the member name) directly. MrkPrefsRec exists
 * only while the preferences are read at start, while a preferences page runs and while a new
 * file is written; it is held in the shared gPrefsH (mrkPrefsH/setMrkPrefsH give it its type).
 *
 * The file (type 'prfd', creator 'zuve') is a sequence of untagged fields: the version word
 * least significant byte first, everything else big-endian. It is written in version 51; every
 * version from 1 up is read, a field the file's version does not hold taking its setting's
 * current value. Files before 40 carry one plot configuration inline, later ones a list. A bad
 * version, a short file or a configuration count or index out of range is a damaged file:
 * message 58, nothing applied, the file left as it is.
 *
 * The current name is entry 5 of string list 1003 in the user's application-data folder;
 * entries 9, 10 (either folder) and 11 (the application-data folder) are names of earlier
 * releases; such a file is read and then saved under the current name. With no file at all
 * alert 510 lets the user locate one (through gAskPrefsFileHook) or start from the factory
 * settings, which are then written.
 *
 * Owns every setting variable below, gPlotValueE and the plot output settings of the selected
 * configuration; the pages and the dialog framework are in mrkprefsdlg.h.
 */
#ifndef VESTAMO_MARKER_APP_PREFS_MRKPREFS_H
#define VESTAMO_MARKER_APP_PREFS_MRKPREFS_H

#include <stdint.h>

#include "platform/toolbox/types.h"

enum {
  kMrkFactoryAutoSaveSeconds = 600,
  kMrkPrefsVersion = 51,
  kMrkMaxPlotConfigs = 100,
  kMrkPrefsNameList = 1003,
  kMrkFabricNameEntry = 3,
  kMrkPrefsNameEntry = 5,
  kMrkOldNameA = 9,
  kMrkOldNameB = 10,
  kMrkOldNameC = 11,
  kMrkConfigNameEntry = 12,
  kMrkNoPrefsAlert = 510,
  kMrkDamagedPrefsMsg = 58,  /* list 1000; 40 there is the file layer's busy message */
  kMrkPrefsDocKind = 8
};

/* One plot or cut device configuration. */
struct MrkPlotConfigRec {
  double outputValueA;
  double outputValueB;
  uint8_t outputFlagA;
  uint8_t outputFlagB;
  double outputScale;
  uint8_t deviceType;
  double outputValueC;
  double outputValueD;
  int32_t outputLongA;
  int32_t outputLongB;
  Str255 outputExtension;
  uint8_t outputFlagC;
  uint8_t outputFlagD;
  uint8_t outputFlagE;
  Str255 outputFolder;
  Str255 configName;
};

/* The scalar settings: X(type, member, setting, factory value). */
#define MRK_PREFS_SCALARS(X)                                         \
  X(int16_t, units, gUnits, 1)                                       \
  X(double, paramValue1, gParamValue1, 900.0)                        \
  X(double, paramValue2, gParamValue2, 20000.0)                      \
  X(int16_t, paramChoice, gParamChoice, 0)                           \
  X(double, paramValue3, gParamValue3, 2.0)                          \
  X(double, paramValue4, gParamValue4, 2.0)                          \
  X(uint8_t, paramPopupIndex, gParamPopupIndex, 0)                   \
  X(double, defaultBuffer, gDefaultBuffer, 0.0)                      \
  X(double, paramValue5, gParamValue5, 50.0)                         \
  X(double, paramValue6, gParamValue6, 1.0)                          \
  X(double, paramValue7, gParamValue7, 5.0)                          \
  X(double, paramValue8, gParamValue8, 3.0)                          \
  X(uint8_t, scrollWithoutPause, gScrollWithoutPause, 0)             \
  X(uint8_t, generalFlagB, gGeneralFlagB, 1)                         \
  X(uint8_t, warnUngradedGarment, gWarnUngradedGarment, 1)           \
  X(uint8_t, checkPlacementBeforeOutput, gCheckPlacementBeforeOutput, 1) \
  X(uint8_t, warnUnplacedBeforeOutput, gWarnUnplacedBeforeOutput, 1) \
  X(uint8_t, generalFlagD, gGeneralFlagD, 0)                         \
  X(int16_t, numberAcrossSizes, gNumberAcrossSizes, 0)               \
  X(int16_t, letterNumbers, gLetterNumbers, 0)                       \
  X(uint8_t, reserved, gPrefsReservedByte, 0)                        \
  X(uint8_t, checkOverlapWhileDragging, gCheckOverlapWhileDragging, 0) \
  X(int32_t, paletteSize, gPaletteSize, 80)                          \
  X(int32_t, paneSize, gPaneSize, 40)                                \
  X(uint8_t, plotFlagN, gPlotFlagN, 0)                               \
  X(double, plotValueE, gPlotValueE, 0.5)                            \
  X(uint8_t, plotFlagO, gPlotFlagO, 0)                               \
  X(uint8_t, plotFlagP, gPlotFlagP, 0)                               \
  X(uint8_t, plotUnitsMetric, gPlotUnitsMetric, 1)                   \
  X(double, plotValueA, gPlotValueA, 0.5)                            \
  X(double, plotValueB, gPlotValueB, 1.5)                            \
  X(uint8_t, plotFlagA, gPlotFlagA, 1)                               \
  X(uint8_t, plotFlagB, gPlotFlagB, 1)                               \
  X(uint8_t, plotFlagC, gPlotFlagC, 1)                               \
  X(uint8_t, plotFlagD, gPlotFlagD, 1)                               \
  X(uint8_t, plotFlagE, gPlotFlagE, 1)                               \
  X(uint8_t, plotFlagF, gPlotFlagF, 0)                               \
  X(uint8_t, plotFlagG, gPlotFlagG, 0)                               \
  X(uint8_t, plotFlagH, gPlotFlagH, 0)                               \
  X(uint8_t, plotFlagI, gPlotFlagI, 0)                               \
  X(uint8_t, plotFlagJ, gPlotFlagJ, 1)                               \
  X(uint8_t, plotFlagK, gPlotFlagK, 0)                               \
  X(uint8_t, plotFlagL, gPlotFlagL, 1)                               \
  X(uint8_t, plotFlagM, gPlotFlagM, 0)                               \
  X(int32_t, plotChoiceA, gPlotChoiceA, 1)                           \
  X(uint8_t, plotFlagQ, gPlotFlagQ, 0)                               \
  X(int32_t, plotChoiceB, gPlotChoiceB, 2)                           \
  X(double, plotValueF, gPlotValueF, 0.5)                            \
  X(int32_t, plotChoiceC, gPlotChoiceC, 2)                           \
  X(double, plotValueG, gPlotValueG, 0.5)                            \
  X(uint8_t, plotFlagR, gPlotFlagR, 1)                               \
  X(uint8_t, plotFlagS, gPlotFlagS, 0)                               \
  X(uint8_t, plotFlagT, gPlotFlagT, 0)                               \
  X(uint8_t, plotFlagU, gPlotFlagU, 1)                               \
  X(int32_t, plotChoiceD, gPlotChoiceD, 1)                           \
  X(uint8_t, plotFlagV, gPlotFlagV, 0)                               \
  X(uint8_t, plotFlagW, gPlotFlagW, 1)                               \
  X(uint8_t, plotFlagX, gPlotFlagX, 1)                               \
  X(double, plotValueH, gPlotValueH, 0.0)                            \
  X(int32_t, reportFont, gReportFont, 21)                            \
  X(uint8_t, cutFileFlag1, gCutFileFlag1, 0)                         \
  X(uint8_t, cutFileFlag2, gCutFileFlag2, 0)                         \
  X(uint8_t, cutFileFlag3, gCutFileFlag3, 0)                         \
  X(uint8_t, cutFileFlag4, gCutFileFlag4, 0)                         \
  X(uint8_t, cutFileFlag5, gCutFileFlag5, 0)                         \
  X(uint8_t, cutFileFlag6, gCutFileFlag6, 0)                         \
  X(uint8_t, cutFileFlag7, gCutFileFlag7, 0)                         \
  X(uint8_t, cutFileFlag8, gCutFileFlag8, 0)                         \
  X(uint8_t, cutFileFlag9, gCutFileFlag9, 0)                         \
  X(uint8_t, cutFileFlag10, gCutFileFlag10, 0)                       \
  X(uint8_t, cutFileFlag11, gCutFileFlag11, 0)                       \
  X(uint8_t, cutFileFlag12, gCutFileFlag12, 0)                       \
  X(uint8_t, cutFileFlag13, gCutFileFlag13, 0)                       \
  X(uint8_t, cutFileFlag14, gCutFileFlag14, 0)                       \
  X(uint8_t, cutFileFlag15, gCutFileFlag15, 0)                       \
  X(uint8_t, cutFileFlag16, gCutFileFlag16, 0)                       \
  X(uint8_t, cutFileFlag17, gCutFileFlag17, 0)                       \
  X(uint8_t, cutFileFlag18, gCutFileFlag18, 0)                       \
  X(uint8_t, cutFileFlag19, gCutFileFlag19, 0)                       \
  X(uint8_t, cutFileFlag20, gCutFileFlag20, 0)                       \
  X(double, cutFileValue1, gCutFileValue1, 1.0)                      \
  X(double, cutFileValue2, gCutFileValue2, 1.0)                      \
  X(double, cutFileValue3, gCutFileValue3, 1.0)                      \
  X(double, cutFileValue4, gCutFileValue4, 0.5)                      \
  X(double, cutFileValue5, gCutFileValue5, 5.0)                      \
  X(uint8_t, cutFileChoice1, gCutFileChoice1, 0)                     \
  X(uint8_t, cutFileChoice2, gCutFileChoice2, 1)                     \
  X(uint8_t, cutFileChoice3, gCutFileChoice3, 1)                     \
  X(uint8_t, cutFileChoice4, gCutFileChoice4, 1)                     \
  X(uint8_t, cutFileUseFolder, gCutFileUseFolder, 0)                 \
  X(uint8_t, useCostingFolder, gUseCostingFolder, 0)                 \
  X(int32_t, pictureColor1, gPictureColor1, 10)                      \
  X(int32_t, pictureColor2, gPictureColor2, 10)                      \
  X(int32_t, pictureColor3, gPictureColor3, 0)                       \
  X(int32_t, pictureColor4, gPictureColor4, 2)                       \
  X(uint8_t, pictureFlag, gPictureFlag, 0)                           \
  X(double, pictureSize, gPictureSize, 400.0)                        \
  X(uint8_t, pictureUseFile, gPictureUseFile, 0)                     \
  X(double, pictureValue1, gPictureValue1, 100.0)                    \
  X(double, pictureValue2, gPictureValue2, 100.0)                    \
  X(double, pictureValue3, gPictureValue3, 100.0)                    \
  X(double, pictureValue4, gPictureValue4, 100.0)

/* The settings whose variables other layers own (record member, its variable):
   autoSaveSeconds gAutoSaveSeconds (here), labelFont gLabelFont, labelSizeSmall gLabelSizeSmall,
   labelSizeLarge gLabelSizeLarge (output/draw), screenFont gScreenFont, dbServerPort
   gDbServerPort (services/prefs). */

/* The strings: X(member, setting, factory value). */
#define MRK_PREFS_STRINGS(X)                            \
  X(plotTextLine1, gPlotTextLine1, "")                  \
  X(plotTextLine2, gPlotTextLine2, "")                  \
  X(plotTextLine3, gPlotTextLine3, "")                  \
  X(plotTextLine4, gPlotTextLine4, "")                  \
  X(cutFileFolder, gCutFileFolder, "")                  \
  X(cutFileExtension, gCutFileExtension, "ICT")         \
  X(costingFolder, gCostingFolder, "")                  \
  X(pictureFolder, gPictureFolder, "")                  \
  X(dbServerAddress, gDbServerAddress, "")

struct MrkPrefsRec {
#define MRK_MEMBER(type, member, setting, factory) type member;
  MRK_PREFS_SCALARS(MRK_MEMBER)
#undef MRK_MEMBER
  int32_t autoSaveSeconds;
  int32_t labelFont, screenFont;
  int32_t labelSizeSmall, labelSizeLarge;
  int32_t dbServerPort;
  char *defaultFabricName;  /* owned pointer block, zero-terminated */
#define MRK_MEMBER(member, setting, factory) Str255 member;
  MRK_PREFS_STRINGS(MRK_MEMBER)
#undef MRK_MEMBER
  int32_t configCount;
  int32_t configIndex;
  MrkPlotConfigRec configs[kMrkMaxPlotConfigs];
};
typedef MrkPrefsRec **MrkPrefsHandle;

#define MRK_SETTING(type, member, setting, factory) extern type setting;
MRK_PREFS_SCALARS(MRK_SETTING)
#undef MRK_SETTING
#define MRK_SETTING(member, setting, factory) extern Str255 setting;
MRK_PREFS_STRINGS(MRK_SETTING)
#undef MRK_SETTING

extern int32_t gAutoSaveSeconds;  /* interval of the automatic save; 0 or less: none */
extern char *gDefaultFabricName;  /* zero-terminated; nil before loadMrkPrefs */
extern long gMrkPrefsLoadCount;   /* calls of loadMrkPrefs */

/* The plot output settings: the selected configuration (all but its name). */
extern double gPlotOutputValueA, gPlotOutputValueB, gPlotOutputScale;
extern double gPlotOutputValueC, gPlotOutputValueD;
extern uint8_t gPlotOutputFlagA, gPlotOutputFlagB, gPlotOutputFlagC, gPlotOutputFlagD;
extern uint8_t gPlotOutputFlagE, gPlotDeviceType;
extern int32_t gPlotOutputLongA, gPlotOutputLongB;
extern Str255 gPlotOutputExtension, gPlotOutputFolder;

/* The configuration block (gPlotConfigs, kMrkMaxPlotConfigs entries) as the marker's entries;
   nil before loadMrkPrefs. gPlotConfigCount and gPlotConfigDefault (the selected index) go
   with it. */
MrkPlotConfigRec *mrkPlotConfigs(void);

/* The record in gPrefsH, typed; nil when none. */
MrkPrefsHandle mrkPrefsH(void);
void setMrkPrefsH(MrkPrefsHandle h);

/* Puts every setting back to its factory value (the configuration block included). */
void resetMrkPrefsToFactory(void);

void loadMrkPrefs(void);
/* What a new marker takes from the settings (gMrkNewDocPrefs of the model): the units, the
   fabric's width, maximum length and name, the palette's sizes and the view it starts with.
   Called whenever the settings are read or changed. */
void fillNewMarkerPrefs(void);
MrkPrefsHandle newMrkPrefs(void);  /* nil (out-of-memory flag set) when memory is short */
void applyMrkPrefs(void);
void disposeMrkPrefs(void);
MrkPrefsHandle readMrkPrefs(void);
int writeMrkPrefs(short ref);      /* 1, or 0 at the first failed write */
void writeMrkPrefsFile(ConstStringPtr name, short vol, long dirID);
void createMrkPrefsFile(ConstStringPtr name, short vol, long dirID);
void savePrefsFile(void);

/* Reads a file body (version word first) from an open file into a new record: nil when the
   file is damaged (*damaged set) or memory is short. The settings are not touched. */
MrkPrefsHandle readMrkPrefsData(short ref, int *damaged);

/* The configuration list: count, index, then the entries. The reader refuses (0) a count
   outside 1 to 100 or an index outside the list before it reads an entry. */
int writePlotConfigList(const MrkPrefsRec *rec, short ref);
int readPlotConfigList(MrkPrefsRec *rec, int version, short ref);
void copyPlotConfig(const MrkPlotConfigRec *src, MrkPlotConfigRec *dst);
void copyPlotConfigs(const MrkPlotConfigRec *src, MrkPlotConfigRec *dst, long count);

#endif
