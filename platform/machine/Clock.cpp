/*
 * Reads the scale from the environment on every call and sleeps for the scaled time, skipping the
 * sleep when the result is zero.
 */
#include "machine/Clock.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace machine {

double timeScale()
{
    const char* text = std::getenv("VANTREL_TIME_SCALE");
    if (!text || !text[0]) {
        return 1.0;
    }
    char* end = nullptr;
    double scale = std::strtod(text, &end);
    // Text such as "2x", or a negative, infinite or NaN value, falls back to 1.
    if (end == text || *end != '\0' || !std::isfinite(scale) || scale < 0) {
        return 1.0;
    }
    return scale;
}

void pause(unsigned milliseconds)
{
    double scaled = milliseconds * timeScale();
    if (scaled > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(scaled));
    }
}

} // namespace machine
