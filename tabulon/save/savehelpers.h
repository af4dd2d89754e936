// Helpers shared by the spreadsheet writers: the sheet selection of a save (which sheets are
// written, under which table names), the XML declaration that opens every document, the text
// forms of dates and numbers, reading a cell's stored text back as a number or a truth value,
// and column letter names. None of them keeps state between calls.
//
// ZeroPad, ColumnLetters and TextToInt32 live in the number-text unit of the base layer, which
// the formula converter reads without the model; this header includes it, so a writer finds every
// save helper here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/numtext.h"
#include "tabulon/core/datetime.h"

class TTABULON;
class TKsspXMLWriter;

// Zero-based indexes into the workbook's sheet list, in the order the sheets are written.
using TKESaveIntArray = std::vector<int32_t>;
// The table name of each entry of a TKESaveIntArray, position by position.
using TKESaveStrArray = std::vector<std::string>;

// Fills PageIndexes, PageNames and PageCount (all emptied first) with the sheets a save writes.
// SheetNumbers empty: every sheet in list order; otherwise each number inside the sheet list, in
// the given order, repeats kept, other numbers skipped. PageNames takes the given SheetNames
// first (as they are, surplus ones ignored), then the sheet titles ("list" for a title that is
// blank); the names are then made unique. Returns false (PageNames left empty) when no sheet is
// selected. Never throws for bad numbers or names.
bool PrepareSheetSelection(const TTABULON& Workbook, const TKESaveIntArray& SheetNumbers,
                           const TKESaveStrArray& SheetNames, TKESaveIntArray& PageIndexes,
                           TKESaveStrArray& PageNames, int32_t& PageCount);

// Empties both arrays and releases their storage.
void ReleaseSheetSelection(TKESaveIntArray& PageIndexes, TKESaveStrArray& PageNames);

// Gives every later duplicate a counter suffix so that no two names are equal when the ASCII
// letters are compared without case (other bytes compare exactly). The first occurrence keeps
// its text: Data, data, DATA become Data, data(1), DATA(2).
void MakeNamesUnique(TKESaveStrArray& Names);

// A name ending in "(k)" with a 32-bit integer k gets "(k+1)"; a name ending in "(...)" with
// anything else inside gets "(Counter)" in place of that suffix; any other name gets "(Counter)"
// appended. x(7) -> x(8), a(b) -> a(2) with Counter 2, Sheet -> Sheet(1) with Counter 1.
void AddNameCounter(std::string& Name, int32_t Counter);

// Writes BOM unconverted, then <?xml version="1.0" encoding="CodePageName"?> through the writer's
// own attribute list (no encoding attribute when CodePageName is empty) and clears that list.
// The writer must be active; nothing is written before the BOM.
void WriteXmlDeclaration(TKsspXMLWriter& Writer, std::string_view CodePageName, std::string_view BOM);

// YYYY-MM-DDTHH:MM:SS of the value; milliseconds are dropped, no time zone is added. A value
// outside the days this form can name gives the nearest one it can: 0001-01-01T00:00:00 below
// (minus infinity included), 9999-12-31T23:59:59 above (plus infinity included). NaN names no day
// at all and gives the epoch of the serial, 1899-12-30T00:00:00.
std::string DateTimeToXmlText(TDateTime Value);

// Every ',' becomes '.'.
std::string CommaToPoint(std::string_view Text);

// The number a cell's text holds. A blank text gives 0; ',' and '.' both act as the decimal
// separator and spaces are ignored; a text that is then not a plain decimal number (optional
// sign, digits, at most one separator, optional exponent) gives Default. Locale-independent.
double CellTextToFloat(std::string_view Text, double Default);

// The first character decides: '-', '1', 'T', 't' give true; '0', 'F', 'f' give false; anything
// else (and the empty text) gives Default.
bool CellTextToBool(std::string_view Text, bool Default);
