/*
 * Turns a lap's speed samples into a distance in metres, one per sample. ParseSpeedUnit reads the
 * unit's text, MetresPerSecond gives its factor to m/s, and Integrate sums trapezoids between time
 * stamps. The text overload parses the unit first and refuses an unknown one with a message
 * instead of a trace.
 */
#include "analysis/LapDistance.h"

#include "common/AsciiText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace LapDistance {

std::optional<SpeedUnit> ParseSpeedUnit(std::string_view text) {
    const std::string_view unit = AsciiText::TrimBlanks(text);
    if (AsciiText::SameIgnoringCase(unit, "km/h"))
        return SpeedUnit::KilometresPerHour;
    if (AsciiText::SameIgnoringCase(unit, "m/s"))
        return SpeedUnit::MetresPerSecond;
    if (AsciiText::SameIgnoringCase(unit, "mph"))
        return SpeedUnit::MilesPerHour;
    return std::nullopt;
}

double MetresPerSecond(SpeedUnit unit) {
    switch (unit) {
    case SpeedUnit::KilometresPerHour:
        return 1000.0 / 3600.0;
    case SpeedUnit::MetresPerSecond:
        return 1.0;
    case SpeedUnit::MilesPerHour:
        return 1609.344 / 3600.0;
    }
    // Reached only by a value outside the three enumerators, such as an integer cast to SpeedUnit.
    return 1.0;
}

Trace Integrate(std::span<const double> speed, std::span<const double> stampsMs, SpeedUnit unit) {
    Trace trace;
    if (speed.size() != stampsMs.size()) {
        trace.error = "The lap has " + std::to_string(speed.size()) + " speed values but " +
                      std::to_string(stampsMs.size()) + " time stamps.";
        return trace;
    }
    // Metres per (speed unit × millisecond), halved for the trapezoid.
    const double scale = MetresPerSecond(unit) / 1000.0 * 0.5;
    // Each sample gets the distance up to itself, so the trace has as many points as there are
    // samples.
    trace.metres.resize(speed.size());
    double metres = 0.0;
    double lastSpeed = 0.0;
    double lastStamp = 0.0; // the lap's start
    bool first = true;
    for (std::size_t i = 0; i < speed.size(); ++i) {
        trace.metres[i] = metres;
        // A sample without a number for a stamp keeps the distance so far, and lastStamp stays
        // put, so the next valid stamp measures from the last valid one.
        if (!std::isfinite(stampsMs[i]))
            continue;
        const double value = std::isfinite(speed[i]) ? std::max(speed[i], 0.0) : lastSpeed;
        if (first)
            lastSpeed = value; // from the lap's start to its first sample
        first = false;
        // Example in km/h: scale is 1000/3600/1000 × 0.5, about 0.000139; 36 km/h at both ends
        // over 100 ms gives (36 + 36) × 100 × 0.000139 = 1.0 m, that is 10 m/s for 0.1 s.
        const double step = stampsMs[i] - lastStamp;
        if (step > 0.0)
            metres += (lastSpeed + value) * step * scale;
        trace.metres[i] = metres;
        lastSpeed = value;
        lastStamp = stampsMs[i];
    }
    // Speeds are never negative, so an overflow stays infinite up to here and one check at the end
    // catches it.
    if (!std::isfinite(metres)) {
        trace.metres.clear();
        trace.error = "The lap's speeds or time stamps are too large to add up to a distance.";
        return trace;
    }
    // Stays 0 when no stamp was a number.
    trace.lastMetresPerSecond = lastSpeed * MetresPerSecond(unit);
    return trace;
}

Trace Integrate(std::span<const double> speed, std::span<const double> stampsMs, std::string_view unit) {
    if (const auto parsed = ParseSpeedUnit(unit))
        return Integrate(speed, stampsMs, *parsed);
    Trace trace;
    // Only the first 40 characters are echoed, which keeps the message short for a long pasted
    // text.
    trace.error =
        "The speed unit \"" + std::string(unit.substr(0, 40)) + "\" is not known; use km/h, m/s or mph.";
    return trace;
}

} // namespace LapDistance
