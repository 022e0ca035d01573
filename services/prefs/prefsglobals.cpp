/*
 * prefsglobals.cpp: the setting globals with the values of a fresh set of preferences.
 */
#include "services/prefs/prefsglobals.h"

// Gives the program's settings storage and starting values, so they can be read before any
// preferences are loaded. The plot device list and the exchange texts start nil and need memory
// before use. The default device's fields are separate variables, so changing a list entry does
// not change them until it is loaded again.
double gHitTolerance = 1.0;
double gArrowKeyStep = 1.0;
uint8_t gPrefsReserved = 0;
int32_t gDefTextFont = 3;
int32_t gDefTextSize = 12;
uint8_t gFileOption = 0;
uint8_t gDefGRuleMode = 1;
uint8_t gGradeFlipY = 0, gGradeBelowBaseSign = 0, gGradeShowAxes = 1;
// References, not copies: a write to gGradingOptionA changes gGradeFlipY at once, and the other
// two pairs behave alike.
uint8_t &gGradingOptionA = gGradeFlipY, &gGradingOptionB = gGradeBelowBaseSign,
        &gGradingOptionC = gGradeShowAxes;
uint8_t gToolOption = 0;
int32_t gUndoSlots = 17;
uint8_t gOutMetric = 1;
double gOutLenA = 0.5, gOutLenB = 1.5, gOutLenC = 2.0, gOutLenD = 2.0, gOutLenE = 0.5,
       gOutLenF = 0.5, gOutLenG = 0.5;
uint8_t gOutFlag1 = 0, gOutCheck10 = 1, gOutCheck11 = 1, gOutCheck16 = 1, gOutCheck17 = 1,
        gOutCheck12 = 0, gOutCheck13 = 1, gOutCheck8 = 1, gOutCheck9 = 1, gOutCheck7 = 0,
        gOutFlag11 = 0, gOutCheck14 = 1, gOutCheck15 = 0, gOutCheck44 = 1;
int32_t gOutChoiceA = 1, gOutChoiceB = 2, gOutChoiceC = 2;
uint8_t gOutChoiceD = 0;
PlotDeviceRec *gPlotConfigs = nullptr;
// Already 1 while gPlotConfigs is nil, so a positive count does not prove that there is an entry
// to read.
int32_t gPlotConfigCount = 1;
int32_t gPlotConfigDefault = 0;
double gSecondTolerance = 0.0;
int32_t gScreenFont = 4;
uint8_t gViewFlag17 = 1, gViewFlag19 = 1, gViewFlag18 = 0, gViewFlag20 = 0, gViewFlag22 = 0,
        gViewFlag23 = 1, gViewFlag24 = 0, gViewFlag25 = 0, gViewFlag26 = 0, gViewFlag27 = 1,
        gViewFlag29 = 1, gViewFlag21 = 0, gViewFlag28 = 0;
uint8_t gImportChoice = 1;
uint8_t gAssystCompanionList = 0;
uint8_t gImportInternalLines = 1;
/* On: a file's sew line comes in as an internal line of its piece, not dropped. */
uint8_t gImportSewLines = 1;
uint8_t gGerberTextMarksOff = 0;
// Room for 63 characters and the closing zero.
char gInternalMarkLetters[64] = "C,H";
uint8_t gImportSeparateSizes = 0;
uint8_t gStripStylePrefix = 0;
uint8_t gStripPrefixSeparator = 0;
uint8_t gXchCheck5 = 0, gXchCheck6 = 1, gXchCheck30 = 0, gXchCheck14 = 0, gXchCheck18 = 0,
        gXchCheck15 = 0, gXchCheck16 = 0, gXchCheck17 = 0;
char *gXchText20 = nullptr, *gXchText23 = nullptr, *gXchText28 = nullptr;
uint8_t gXchChoice21 = 1, gXchCheck29 = 0, gXchChoice26 = 1;
Str255 gDbServerHost = {0};
// Outside the port range 0 to 65535, so it cannot be mistaken for a real port.
int32_t gDbServerPort = -1;

double gDevPageWidth = 90.0, gDevPageLength = 50.0, gDevScale = 1.0;
uint8_t gDevType = 7;
double gDevRealParam1 = 20.0, gDevRealParam2 = 0.1;
int32_t gDevIntParam1 = 2, gDevIntParam2 = 1;
// Byte 0 is the length: 3 covers P, L and T, and must change with the text.
Str255 gDevFileSuffix = {3, 'P', 'L', 'T'};
uint8_t gDevOption84 = 0, gDevOption81 = 0, gDevOption96 = 1, gDevUseFolder = 0;
