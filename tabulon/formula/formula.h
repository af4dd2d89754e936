// Conversion of cell formulas between R1C1 references (R[-1]C, R5C2: what Excel 2003 XML
// Spreadsheet files hold) and A1 references (C11, $B$1, or in OpenDocument form [.C11] and
// [Sheet2.B1]).
//
// The converters work on characters, not on a formula grammar: the formula is cut into tokens at
// operator characters, a token that has the shape of a reference in the source notation is
// converted, anything else (function names, numbers, text in double quotes) is copied. They
// accept any text, never read outside it and produce output at most a small multiple of its size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Option bits of the formula converters.
enum : int32_t {
  // R1C1 -> A1: a sheet name is followed by "." instead of "!". A1 -> R1C1: everything before
  // the first "=" (a namespace prefix such as "of:") is skipped.
  FormulaOptOpenDocument = 1,
  // With FormulaOptOpenDocument: "of:" in front of a formula that begins with "=" (R1C1 -> A1).
  FormulaOptOfPrefix = 2,
  // Converted parts that would be absolute are written without "$" (R1C1 -> A1).
  FormulaOptNoDollar = 4,
  // Converted parts that would be relative are written with "$" (R1C1 -> A1). Together with
  // FormulaOptNoDollar every part changes over.
  FormulaOptDollar = 8,
  // With FormulaOptOpenDocument: each converted reference in "[" "]", with "." in front when it
  // has no sheet name (R1C1 -> A1).
  FormulaOptBrackets = 16,
};

// Converts the R1C1 references of a formula held in cell (Col, Row) to A1 references. With
// ZeroBased the position counts from 0 (as the workbook model does), otherwise from 1.
// R[-5]C in column 3, row 16 (one-based) becomes $C11: bracketed offsets stay relative, plain
// numbers and a bare R or C are written absolute. Text in double quotes is never touched.
// Options 0: =MIN(R[-5]C:R[-1]C) -> =MIN($C11:$C15); options 19: of:=MIN([.$C11]:[.$C15]).
std::string FormulaR1C1ToA1(std::string_view Formula, int32_t Col, int32_t Row, int32_t Options, bool ZeroBased);

// Converts the A1 references of a formula (plain or OpenDocument form) held in cell (Col, Row)
// to R1C1 references: A1 in column 3, row 16 (one-based) becomes R[-15]C[-2], $C$11 becomes
// R11C3. Square brackets are dropped.
std::string FormulaA1ToR1C1(std::string_view Formula, int32_t Col, int32_t Row, int32_t Options, bool ZeroBased);

// One token in R1C1 form (optional sheet name and "!", R part, C part) to A1 form; Col and Row
// are one-based (held within +-2^40). A token of any other shape comes back unchanged.
std::string ReferenceR1C1ToA1(std::string_view Token, int64_t Col, int64_t Row, int32_t Options);

// One token in A1 form (optional sheet name followed by "!" or ".", optional "$", letters,
// optional "$", digits) to R1C1 form; Col and Row are one-based.
std::string ReferenceA1ToR1C1(std::string_view Token, int64_t Col, int64_t Row);

// The number of a column name, letters in either case: A is 1 (0 with ZeroBased), AA is 27.
// -1 for a text with a character outside A..Z or a value beyond 32 bits; the empty text gives 0
// (-1 with ZeroBased).
int32_t ColumnIndex(std::string_view Text, bool ZeroBased);
