#pragma once
// Where a beam lies in the camera picture: the picture's centre (320, 240)
// is 0 %, and 1 % of pitch (up) or yaw (right) moves the beam 40 pixels.
// The camera draws its beam by it, image processing reads the picture and
// draws its tolerance box by it.

#include <QPoint>

#include <cmath>

namespace devsim::screen {

constexpr double PIXELS_PER_PERCENT = 40.0;
constexpr double CENTRE_X = 320.0;
constexpr double CENTRE_Y = 240.0;

inline double xOfYaw(double yaw) { return CENTRE_X + PIXELS_PER_PERCENT * yaw; }
inline double yOfPitch(double pitch) { return CENTRE_Y - PIXELS_PER_PERCENT * pitch; }
inline double yawOfX(double x) { return (x - CENTRE_X) / PIXELS_PER_PERCENT; }
inline double pitchOfY(double y) { return (CENTRE_Y - y) / PIXELS_PER_PERCENT; }

// The pixel of a beam's elbow.
inline QPoint elbow(double pitch, double yaw)
{
    return {int(std::lround(xOfYaw(yaw))), int(std::lround(yOfPitch(pitch)))};
}

} // namespace devsim::screen
