#pragma once

#include "dialogs/frmDisplayChannels.h"
#include "dialogs/frmLapTimes.h"
#include "dialogs/frmLapsSelector.h"
#include "dialogs/frmLapsStartRow.h"
#include "dialogs/frmSaveAs.h"
#include "dialogs/frmSetProperty.h"
#include <QMdiSubWindow>

#include <initializer_list>

// The dialogs of which one object serves the whole run: their fields outlive their windows and
// every environment of the run uses the same ones.
struct SharedDialogs {
    // The panel hands itself over while it is loaded (the dialogs place themselves by it and open
    // their child windows in its main window), and null when it unloads.
    void Host(IDialogHost* host) {
        for (CDialogBase* dialog : std::initializer_list<CDialogBase*>{&lapTimes, &lapsStartRow,
                                                                       &lapsSelector, &setProperty, &saveAs})
            dialog->Host(host);
        displayChannels.Host(host);
    }

    frmLapTimes lapTimes;
    frmLapsStartRow lapsStartRow;
    frmLapsSelector lapsSelector;
    frmSetProperty setProperty;
    frmSaveAs saveAs;
    frmDisplayChannels displayChannels;
};
