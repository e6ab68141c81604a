#pragma once

#include <QString>

class CGraph;
class QMdiArea;

// What the chart windows and the graph manager need of the main window and the environment
// panel: where child windows live, where the panel ends, how wide the main window is, and the
// traction circle button's caption, and which graph is active. Twips throughout.
class IGraphHost {
public:
    virtual ~IGraphHost() = default;
    virtual QMdiArea* MdiArea() = 0;
    virtual int PanelLeft() const = 0;
    virtual int PanelWidth() const = 0;
    virtual int MainWindowWidth() const = 0;
    virtual void TractionCircleCaption(const QString& caption) = 0;
    // A graph became the active one (opened, activated, or left active when another closed).
    virtual void ActiveGraphChanged(const CGraph&) {}
};
