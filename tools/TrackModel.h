#pragma once
// The car and the track of the session generator: how fast a 1/10 touring car can go at each point of a
// small club track.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace trackmodel {

constexpr double kGravity = 9.81;

// The car, per unit mass. Motor torque falls with speed; at low speed traction caps it.
inline double DriveLimit(double speed) {
    return std::clamp(16.0 * (1.0 - speed / 21.0), 0.0, 9.0);
}
inline double Drag(double speed) {
    return 0.3 + 0.012 * speed * speed;
}
inline double FullThrottle(double speed) {
    return DriveLimit(speed) - Drag(speed);
}
constexpr double kLateralGrip = 1.6 * kGravity;
constexpr double kBrake = 1.35 * kGravity;
constexpr double kProfileBrake = 0.85 * kBrake; // the driver brakes with a margin
constexpr double kPitBrake = 3.0;               // gentle stop in the pit lane

// Track pieces: a straight has radius 0; a positive radius turns right.
struct Piece {
    double straight;
    double radius;
    double degrees;
};

// Club track, clockwise, starting at the start/finish line on the main straight.
constexpr Piece kLayout[] = {
    {26.0, 0.0, 0.0}, {0.0, 4.0, 180.0}, {18.0, 0.0, 0.0},   {0.0, -7.0, 90.0}, {0.0, 5.0, 90.0},
    {22.0, 0.0, 0.0}, {0.0, 9.0, 90.0},  {0.0, -3.5, 120.0}, {0.0, 6.0, 150.0}, {12.0, 0.0, 0.0},
};

// A second track whose corners and straights differ in length and kind (a long sweeper, a hairpin, a
// chicane, short straights), anticlockwise, so that what is measured on one track is not tuned to it.
constexpr Piece kLayoutB[] = {
    {34.0, 0.0, 0.0}, {0.0, -5.0, 90.0},  {6.0, 0.0, 0.0},  {0.0, -2.8, 170.0},  {15.0, 0.0, 0.0},
    {0.0, 3.0, 60.0}, {0.0, -3.0, 60.0},  {9.0, 0.0, 0.0},  {0.0, -11.0, 110.0}, {4.0, 0.0, 0.0},
    {0.0, 4.5, 70.0}, {0.0, -6.0, 160.0}, {20.0, 0.0, 0.0}, {0.0, -8.0, 75.0},
};

// The racing line sampled every few centimetres: curvature (with eased corner entries) and the speed
// a clean lap reaches at each point.
class Track {
public:
    explicit Track(double scale, std::span<const Piece> layout = kLayout) {
        std::vector<double> ends;
        std::vector<double> curvatures;
        double length = 0.0;
        for (const Piece& piece : layout) {
            const double radius = piece.radius * scale;
            length += piece.radius == 0.0 ? piece.straight * scale
                                          : std::abs(radius) * piece.degrees * 3.141592653589793 / 180.0;
            ends.push_back(length);
            curvatures.push_back(piece.radius == 0.0 ? 0.0 : 1.0 / radius);
        }
        const auto count = static_cast<std::size_t>(std::ceil(length / 0.05));
        m_step = length / static_cast<double>(count);
        m_length = length;

        std::vector<double> raw(count);
        std::size_t piece = 0;
        for (std::size_t i = 0; i < count; ++i) {
            while (piece + 1 < ends.size() && static_cast<double>(i) * m_step >= ends[piece])
                ++piece;
            raw[i] = curvatures[piece];
        }
        const auto half = static_cast<std::ptrdiff_t>(1.2 / m_step);
        const auto n = static_cast<std::ptrdiff_t>(count);
        m_curvature.assign(count, 0.0);
        for (std::ptrdiff_t i = 0; i < n; ++i) {
            double sum = 0.0;
            for (std::ptrdiff_t k = -half; k <= half; ++k)
                sum += raw[static_cast<std::size_t>(((i + k) % n + n) % n)];
            m_curvature[static_cast<std::size_t>(i)] = sum / static_cast<double>(2 * half + 1);
        }

        m_speed.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const double k = std::abs(m_curvature[i]);
            m_speed[i] = k < 1e-9 ? 25.0 : std::min(25.0, std::sqrt(kLateralGrip / k));
        }
        // Accelerate out of the slowest point, then brake back from it, once around each way.
        auto slowest =
            static_cast<std::size_t>(std::min_element(m_speed.begin(), m_speed.end()) - m_speed.begin());
        for (std::size_t j = 1; j <= count; ++j) {
            const double before = m_speed[(slowest + j - 1) % count];
            double& here = m_speed[(slowest + j) % count];
            here = std::min(here,
                            std::sqrt(before * before + 2.0 * std::max(0.0, FullThrottle(before)) * m_step));
        }
        slowest =
            static_cast<std::size_t>(std::min_element(m_speed.begin(), m_speed.end()) - m_speed.begin());
        for (std::size_t j = 1; j <= count; ++j) {
            const double after = m_speed[(slowest + count - j + 1) % count];
            double& here = m_speed[(slowest + count - j) % count];
            here = std::min(here, std::sqrt(after * after + 2.0 * kProfileBrake * m_step));
        }
    }

    double Length() const { return m_length; }
    double SpeedAt(double position) const { return Interpolate(m_speed, position); }
    double CurvatureAt(double position) const { return Interpolate(m_curvature, position); }

    double CleanLapTime() const {
        double time = 0.0;
        for (std::size_t i = 0; i < m_speed.size(); ++i)
            time += m_step / (0.5 * (m_speed[i] + m_speed[(i + 1) % m_speed.size()]));
        return time;
    }

    // Scales the layout so that a clean lap takes the given time.
    static Track ForLapTime(double seconds, std::span<const Piece> layout = kLayout) {
        double low = 0.3;
        double high = 3.0;
        for (int i = 0; i < 50; ++i) {
            const double middle = 0.5 * (low + high);
            (Track(middle, layout).CleanLapTime() < seconds ? low : high) = middle;
        }
        return Track(0.5 * (low + high), layout);
    }

private:
    // Positions handed in lie within one lap of the track (the look-ahead passes the line at most once).
    double Interpolate(const std::vector<double>& values, double position) const {
        if (position >= m_length)
            position -= m_length;
        else if (position < 0.0)
            position += m_length;
        const double index = position / m_step;
        const std::size_t i = std::min(static_cast<std::size_t>(index), values.size() - 1);
        const std::size_t next = i + 1 == values.size() ? 0 : i + 1;
        return values[i] + (values[next] - values[i]) * (index - static_cast<double>(i));
    }

    double m_length = 0.0;
    double m_step = 0.05;
    std::vector<double> m_curvature;
    std::vector<double> m_speed;
};

} // namespace trackmodel
