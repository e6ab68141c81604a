/*
 * Converts between twips and pixels with the primary screen's logical DPI, rounding to the nearest
 * whole number.
 */
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace Twips {
namespace {

constexpr double FallbackDpi = 96.0;

double DpiX() {
    const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    const double dpi = screen ? screen->logicalDotsPerInchX() : 0.0;
    // A missing screen or a non-positive DPI falls back to 96.
    return dpi > 0.0 ? dpi : FallbackDpi;
}

double DpiY() {
    const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    const double dpi = screen ? screen->logicalDotsPerInchY() : 0.0;
    return dpi > 0.0 ? dpi : FallbackDpi;
}

int Round(double value) {
    return static_cast<int>(std::lround(value));
}

} // namespace

int ToPixelsX(int twips) {
    // At 96 DPI, 1440 twips give 1440 * 96 / 1440 = 96 pixels, and 100 pixels give back 1500
    // twips.
    return Round(twips * DpiX() / PerInch);
}
int ToPixelsY(int twips) {
    return Round(twips * DpiY() / PerInch);
}
int FromPixelsX(int pixels) {
    return Round(pixels * PerInch / DpiX());
}
int FromPixelsY(int pixels) {
    return Round(pixels * PerInch / DpiY());
}

} // namespace Twips
