// Shared between the layer's sources only.
#pragma once

#include "mfc/AfxWin.h"

void AfxDeleteTempGdiObjects();
void AfxDeleteTempWindows();
