#pragma once

#include <stdexcept>
#include <string>

// The chart control takes and gives its settings as the integer codes of the chart interface it
// stands in for; inside the chart module they are these types. The control converts once, at its
// setters and getters.

enum class ChartKind { Bar3D = 0, Bar2D = 1, Line3D = 2, Line2D = 3, Area3D = 4, Area2D = 5, XY = 16 };

enum class ChartPenStyle { None = 0, Solid, Dash, Dot, DashDot, DashDotDot, Dit, DashDit, DashDitDit };

enum class ChartTickStyle { None = 0, Centre, Inside, Outside };

enum class ChartLegendPlace {
    TopLeft = 0,
    Top,
    TopRight,
    Left,
    Right,
    BottomLeft,
    Bottom,
    BottomRight,
    Custom
};

enum class ChartLegendAlignment { Left = 0, Right, Centre };

enum class ChartFill { None = 0, Brush };

namespace ChartCodes {

// The value of a code from 0 to the enumeration's highest; throws std::invalid_argument otherwise.
template <typename Enum> Enum From(int code, Enum highest, const char* what) {
    if (code < 0 || code > static_cast<int>(highest))
        throw std::invalid_argument(std::string(what) + " " + std::to_string(code) + " is not known");
    return static_cast<Enum>(code);
}

template <typename Enum> int Code(Enum value) {
    return static_cast<int>(value);
}

inline ChartKind KindFrom(int code) {
    switch (code) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 16:
        return static_cast<ChartKind>(code);
    default:
        throw std::invalid_argument("chart type " + std::to_string(code) + " is not known");
    }
}

// XY charts draw one series per pair of columns, the others one per column.
inline int SeriesCount(ChartKind kind, int columnCount) {
    return kind == ChartKind::XY ? columnCount / 2 : columnCount;
}

inline bool Is3D(ChartKind kind) {
    return kind == ChartKind::Bar3D || kind == ChartKind::Line3D || kind == ChartKind::Area3D;
}

inline bool IsBarOrArea(ChartKind kind) {
    return kind == ChartKind::Bar3D || kind == ChartKind::Bar2D || kind == ChartKind::Area3D ||
           kind == ChartKind::Area2D;
}

} // namespace ChartCodes
