/*
 * Picks a reference lap among the drawn laps, then writes each lap's time difference from it as a
 * chart column keyed by the lap's metres. Draw indexes `laps` with Reference's result, so both
 * must be given the same laps. Both read distances through the same ChartXAxis, whose cache lets
 * each lap's distance be worked out once between them.
 */
#include "graphs/DeltaPane.h"

#include "common/NumberConversion.h"
#include "graphs/CChartControl.h"
#include "session/CLap.h"

#include <cmath>

namespace DeltaPane {

namespace {

LapColours::Lap Key(const CLap& lap) {
    return {lap.SessionNumber(), lap.LapNumber()};
}

// The entered lap time; where there is none that reads, the time the speed samples span.
double LapSeconds(const CLap& lap, const LapTraces::Distance& distance) {
    // A lap time that does not parse, is infinite or is not above zero falls back to the last time
    // of the speed samples; for example, an entered 0 uses the end of the trace.
    const std::optional<double> entered = NumberConversion::ToDouble(lap.LapTime());
    if (entered && std::isfinite(*entered) && *entered > 0)
        return *entered;
    return distance.seconds->back();
}

} // namespace

QString Channel() {
    return QStringLiteral("Δ time");
}

std::optional<std::size_t> Reference(const std::vector<const CLap*>& laps, ChartXAxis& xAxis,
                                     std::optional<LapColours::Lap> chosen) {
    std::optional<std::size_t> fastest;
    double best = 0;
    for (std::size_t i = 0; i < laps.size(); ++i) {
        const LapTraces::Distance& distance = xAxis.DistanceOf(*laps[i]);
        if (!distance.metres)
            continue;
        // The chosen lap is returned as soon as it is met, but only when it has a distance; a
        // chosen lap without one is skipped, and the fastest of the rest is returned.
        if (chosen && Key(*laps[i]) == *chosen)
            return i;
        const double seconds = LapSeconds(*laps[i], distance);
        // Strict less-than keeps the first of equal times: lap times 31.2, 30.9 and 30.9 pick
        // index 1.
        if (!fastest || seconds < best) {
            fastest = i;
            best = seconds;
        }
    }
    return fastest;
}

void Draw(CChartControl& chart, int firstColumn, const std::vector<const CLap*>& laps,
          std::optional<std::size_t> reference, ChartXAxis& xAxis, const LapColours& colours,
          std::vector<ChartSeriesName>& names) {
    const LapTraces::Distance none;
    // A missing reference passes a default distance as the base, so DeltaSeconds is always given
    // one.
    const LapTraces::Distance& base = reference ? xAxis.DistanceOf(*laps.at(*reference)) : none;
    for (std::size_t i = 0; i < laps.size(); ++i) {
        const CLap& lap = *laps[i];
        // Columns start one past firstColumn: with firstColumn 3, lap 0 goes to column 4 and lap 1
        // to column 5.
        const int column = firstColumn + 1 + static_cast<int>(i);
        const LapTraces::Distance& distance = xAxis.DistanceOf(lap);
        auto delta = LapTraces::DeltaSeconds(base, distance);
        auto keys = delta ? distance.metres : nullptr;
        // A null delta becomes an empty column with empty keys, so ColumnSeries never gets a null
        // pointer. The lap's metres are used as keys only when a delta exists.
        if (!delta)
            delta = keys = std::make_shared<const std::vector<double>>();
        chart.Column(column);
        QString label =
            QStringLiteral("Session: %1 - Lap: %2 - ").arg(lap.SessionNumber()).arg(lap.LapNumber()) +
            Channel();
        if (i == reference)
            label += QStringLiteral(" (reference)");
        chart.ColumnLabel(label);
        chart.ColumnSeries(column, ChartValues::Of(delta), delta->size(), keys);
        // The series number is the column number, and `names` holds series 1 first, so column 4 is
        // named in names[3]. Columns beyond the end of `names` are left unnamed.
        const auto series = static_cast<std::size_t>(column);
        if (series >= 1 && series <= names.size())
            names[series - 1] = {QStringLiteral("S%1 Lap %2").arg(lap.SessionNumber()).arg(lap.LapNumber()) +
                                     (i == reference ? QStringLiteral(" (ref)") : QString()),
                                 Channel()};
        chart.SeriesColor(column, LapColours::Colour(colours.Index(Key(lap))));
        chart.SeriesPenStyle(column, 1);
    }
}

} // namespace DeltaPane
