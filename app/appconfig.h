// Settings of the window application that are chosen once, here.
#pragma once

// The program's home page, shown and opened by the about box.
inline constexpr const char* kVentorelHomeUrl = "https://ventorel.example.org/";
// The page of the maker of the OSD unit that records the .r logs.
inline constexpr const char* kOsdMakerUrl = "https://osd.example.org/";
// The credit line of the about box.
inline constexpr const char* kVentorelCredit = "(c) The Ventorel developers";
