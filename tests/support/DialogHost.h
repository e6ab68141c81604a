#pragma once

#include "dialogs/IDialogHost.h"

#include <QMdiArea>
#include <QPointer>

namespace TestSupport {

// The main window and panel as the dialogs see them: a child window area (none unless a test
// gives one) and the panel's left edge and width in twips.
class DialogHost : public IDialogHost {
public:
    QMdiArea* MdiArea() override { return area; }
    int PanelLeft() const override { return panelLeft; }
    int PanelWidth() const override { return panelWidth; }

    QPointer<QMdiArea> area;
    int panelLeft = 0;
    int panelWidth = 4850;
};

} // namespace TestSupport
