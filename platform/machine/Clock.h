// Time as the programs see it: pauses scale with VANTREL_TIME_SCALE (default 1; tests use 0
// so that pauses cost nothing but still happen in order).
#pragma once

namespace machine {

double timeScale();
void pause(unsigned milliseconds);

} // namespace machine
