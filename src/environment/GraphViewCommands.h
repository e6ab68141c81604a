#pragma once

class CEnvironment;

// Tools ▸ Graph ▸ Layout, X Axis and Link Time Axes: how every graph window draws its channels,
// over time or distance, and whether the windows share their time range and cursors. Remembered under [Graph]
// and applied to every graph at once.
namespace GraphViewCommands {

// What the settings remember, handed to the graph manager (a fresh environment starts with it).
void ApplyStored(CEnvironment& environment);
void SetPanePerChannel(CEnvironment& environment, bool panePerChannel);
void SetLinkTimeAxes(CEnvironment& environment, bool linked);
// Distance comes from [Session] SpeedChannel and SpeedUnit, read at each call.
void SetXAxisDistance(CEnvironment& environment, bool overDistance);

} // namespace GraphViewCommands
