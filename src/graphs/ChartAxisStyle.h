#pragma once

#include "graphs/ChartCodes.h"

class QCPAxis;
class QCPAxisRect;

// The look of a pane's axes as the control's properties set it: gridlines, tick marks and the
// outline round the plot.
namespace ChartAxisStyle {

// Major gridlines in the given pen style (none hides them), no minor ones, and the tick marks.
void GridAndTicks(QCPAxis& axis, ChartPenStyle grid, ChartTickStyle ticks);

// The outline round a pane: its top and right axes, bare, in the given pen style.
void Outline(QCPAxisRect& pane, ChartPenStyle style);

} // namespace ChartAxisStyle
