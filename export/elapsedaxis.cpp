#include "export/elapsedaxis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "base/numtext.h"

namespace {

constexpr double kHour = 3600;
constexpr double kDay = 24 * kHour;

// Steps below a day, in seconds, with the sub-ticks that split each into round parts.
struct TTimeStep {
  double Seconds;
  int SubTicks;
};
constexpr TTimeStep kSteps[] = {
    {1, 1},    {2, 1},    {5, 4},     {10, 1},    {15, 2},    {30, 2},    {60, 3},
    {120, 1},  {300, 4},  {600, 1},   {900, 2},   {1800, 2},  {3600, 3},  {7200, 1},
    {10800, 2}, {21600, 5}, {43200, 1}, {86400, 3},
};

}  // namespace

void AppendElapsed(std::string& Out, int64_t Seconds, bool WithHours) {
  if (WithHours) {
    AppendInt(Out, Seconds / 3600);
    Out += ':';
    AppendZeroPadded(Out, Seconds / 60 % 60, 2);
  } else {
    AppendInt(Out, Seconds / 60);
  }
  Out += ':';
  AppendZeroPadded(Out, Seconds % 60, 2);
}

std::string ElapsedTickText(double Seconds, bool WithHours) {
  const int64_t total = std::llround(Seconds);
  std::string text = total < 0 ? "-" : "";
  AppendElapsed(text, std::llabs(total), WithHours);
  return text;
}

bool ElapsedRangeShowsHours(double Lower, double Upper) {
  // A label rounds to whole seconds: 3599.5 already reads as an hour.
  return std::max(std::fabs(Lower), std::fabs(Upper)) >= kHour - 0.5;
}

double ElapsedTickStep(double Span, int TickCount) {
  const double exact = Span / std::max(TickCount, 1);
  if (!(exact > kSteps[0].Seconds)) return kSteps[0].Seconds;
  if (exact > kDay) {
    // Whole days, in steps of 1, 2 or 5 times a power of ten.
    const double days = exact / kDay;
    const double magnitude = std::pow(10.0, std::floor(std::log10(days)));
    const double mantissa = days / magnitude;
    const double nice = mantissa < 1.5 ? 1 : mantissa < 3.5 ? 2 : mantissa < 7.5 ? 5 : 10;
    return nice * magnitude * kDay;
  }
  // The step nearest to the exact one on a logarithmic scale.
  double best = kSteps[0].Seconds;
  for (const TTimeStep& step : kSteps) {
    if (std::fabs(std::log(step.Seconds / exact)) < std::fabs(std::log(best / exact))) best = step.Seconds;
  }
  return best;
}

int ElapsedSubTickCount(double TickStep) {
  for (const TTimeStep& step : kSteps) {
    if (step.Seconds == TickStep) return step.SubTicks;
  }
  return 1;
}
