// The "Styles" element of an Excel 2003 XML Spreadsheet document: one "Style" for the workbook's
// default style (ID "Default", name "Normal") and one per style of the list (IDs "s20", "s21", ...).
//
// The section is written by difference: the default style against neutral values (no alignment,
// no border, black 10-point font, no fill, "General", locked), every list style against the
// default style, so a list style equal to the default style carries only its font name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TTABULON;
class TKStyle;
class TKsspXMLWriter;

// Offset between a style's index in the list and the number in its ID: index 0 is "s20".
constexpr int kExcelStyleIdOffset = 20;

// The ID of the list style at Index: "s" followed by Index + kExcelStyleIdOffset.
std::string ExcelStyleId(int32_t Index);

// Writes "Styles" with the default style and every list style through Writer, which must be
// active. Every element states its own attributes; the writer's own list is left empty.
void WriteExcelStyles(const TTABULON& Workbook, TKsspXMLWriter& Writer);

// Writes one "Style" element with ss:ID = ID and, when Name is not empty, ss:Name = Name. With
// IsDefault the attributes are those where Style departs from the neutral values; otherwise those
// where it departs from Default.
void WriteExcelStyle(TKsspXMLWriter& Writer, std::string_view ID, std::string_view Name, bool IsDefault,
                     const TKStyle& Style, const TKStyle& Default);

// The font name as documents carry it: the model's placeholder "default" becomes "Arial"
// (DocumentFontName of tabulon/save/writertexts.h).
std::string_view ExcelFontName(std::string_view ModelName);
