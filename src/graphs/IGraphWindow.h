#pragma once

#include <QString>
#include <cstdint>

class CChartControl;

// What a graph asks of the window that shows it. Both chart window kinds (the numbered graph
// windows and the traction circle) offer it, so a graph draws into either without knowing which.
// Positions and sizes are twips, of the window's outer frame.
class IGraphWindow {
public:
    virtual ~IGraphWindow() = default;

    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual QString Caption() const = 0;
    virtual void Caption(const QString& caption) = 0;
    virtual std::int16_t GraphNumber() const = 0;
    virtual void GraphNumber(std::int16_t number) = 0;
    // Stores the number and captions the window with its kind's prefix and the number.
    virtual void SetGraphNumber(std::int16_t number) = 0;
    virtual void ResizeMe() = 0;
    virtual CChartControl& MSChart1() = 0;

    virtual int Top() const = 0;
    virtual void Top(int twips) = 0;
    virtual int Left() const = 0;
    virtual void Left(int twips) = 0;
    virtual int Width() const = 0;
    virtual void Width(int twips) = 0;
    virtual int Height() const = 0;
    virtual void Height(int twips) = 0;

    // Hides and unloads the window; its close handler reports the closing.
    virtual void CloseWindow() = 0;
};
