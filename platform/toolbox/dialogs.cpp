#include "platform/toolbox/dialogsInt.h"
#include "platform/toolbox/windowsInt.h"
void tbDisposeDialogData(WindowPtr) {}
