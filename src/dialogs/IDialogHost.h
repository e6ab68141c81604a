#pragma once

class QMdiArea;

// What the dialogs need of the main window and the environment panel: the area that holds the
// child windows (the non-modal dialogs live there) and the panel's left edge and width in twips
// (some dialogs place themselves from it). The panel hands itself to the dialogs while it lives.
class IDialogHost {
public:
    virtual ~IDialogHost() = default;
    virtual QMdiArea* MdiArea() = 0;
    virtual int PanelLeft() const = 0;
    virtual int PanelWidth() const = 0;
};
