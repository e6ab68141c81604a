#pragma once

#include "dialogs/frmDisplayChannels.h"
#include "dialogs/frmLapTimes.h"
#include "dialogs/frmLapsSelector.h"
#include "dialogs/frmLapsStartRow.h"
#include "dialogs/frmSaveAs.h"
#include "dialogs/frmSetProperty.h"
#include <QMdiSubWindow>

// The dialogs of which one object serves the whole run: their fields outlive their windows and
// every environment of the run uses the same ones.
struct SharedDialogs {
    frmLapTimes lapTimes;
    frmLapsStartRow lapsStartRow;
    frmLapsSelector lapsSelector;
    frmSetProperty setProperty;
    frmSaveAs saveAs;
    frmDisplayChannels displayChannels;
};
