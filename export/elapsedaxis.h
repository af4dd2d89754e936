// The time axis of a flight's charts, read as elapsed flight time: its tick steps and labels,
// shared by the window's charts and the flight page.
//
// The axis's keys are seconds (record index / 2: two records a second); the labels read them as a
// duration, "m:ss", or "h:mm:ss" on an axis whose shown range reaches an hour, one format for
// every label of the axis. Ticks fall on whole seconds, minutes and hours.
//
// Number texts never depend on the locale.
#pragma once

#include <cstdint>
#include <string>

// Seconds rounded to whole seconds as "m:ss" ("12:05", "-0:03"), or as "h:mm:ss" ("1:02:03").
std::string ElapsedTickText(double Seconds, bool WithHours);
// Appends Seconds (0 or more) as "m:ss", or as "h:mm:ss" WithHours.
void AppendElapsed(std::string& Out, int64_t Seconds, bool WithHours);

// Whether an axis showing [Lower, Upper] seconds labels its ticks with hours.
bool ElapsedRangeShowsHours(double Lower, double Upper);

// The step between ticks for a span of Span seconds and about TickCount ticks: 1, 2, 5, 10, 15,
// 30 seconds, 1, 2, 5, 10, 15, 30 minutes, 1, 2, 3, 6, 12, 24 hours, then whole numbers of days.
double ElapsedTickStep(double Span, int TickCount);

// How many sub-ticks split a step of ElapsedTickStep into round parts (1 for a step of days).
int ElapsedSubTickCount(double TickStep);
