#pragma once

// Window positions and sizes are kept in twips (1440 per inch). The one conversion to and from
// pixels uses the primary screen's logical DPI: 15 twips per pixel at 96 DPI, and 96 DPI when
// there is no screen (no application object yet).
namespace Twips {

inline constexpr int PerInch = 1440;

int ToPixelsX(int twips);
int ToPixelsY(int twips);
int FromPixelsX(int pixels);
int FromPixelsY(int pixels);

} // namespace Twips
