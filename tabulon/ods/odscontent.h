// content.xml of an OpenDocument spreadsheet (office version 1.2): font declarations, automatic
// column, row and cell styles, and one table:table per selected sheet with its columns, rows,
// cells, merged areas, values, formulas, comments and hyperlinks. The font declarations and the
// cell style properties are shared with styles.xml (odspackage.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tabulon/save/savehelpers.h"
#include "tabulon/styles/styles.h"
#include "tabulon/xml/ksspxml.h"

class TTABULON;
class TStream;

// Result codes of the .ods writers: a document or the package was written; a document's writer
// cannot start on its stream (a null stream; nothing is written); SaveWorkbookAsOds found no
// valid sheet in the selection (no file is created or changed).
constexpr int kOdsWritten = 0;
constexpr int kOdsNoStream = 2;
constexpr int kOdsNothingSelected = 2;

// Writes content.xml for the sheet selection PageIndexes / PageNames (same length, as made by
// PrepareSheetSelection) to Stream. Returns kOdsWritten, or kOdsNoStream when the writer cannot
// start on the stream. Errors of the stream or of the converter pass to the caller; what was
// written up to then stays in the stream.
int WriteOdsContent(const TTABULON& Workbook, TStream* Stream, const TKESaveIntArray& PageIndexes,
                    const TKESaveStrArray& PageNames, const TKTextConverter& Converter,
                    const std::string& CodePageName, const std::string& BOM);

// The office:font-face-decls block (Arial, Mangal, Tahoma) at the writer's current depth. Every
// element states its own attributes; the writer's own list is left empty.
void WriteOdsFontFaceDecls(TKsspXMLWriter& Writer);

// The three property elements of one cell style: style:table-cell-properties,
// style:paragraph-properties and style:text-properties. StyleIndex -1 (or any index outside the
// list) is the default style. With IsDefault the font name, the font size and a background colour
// are written whatever the default style holds; otherwise only where the style differs from it.
// The writer's own attribute list is not used.
void WriteOdsCellStyleProperties(const TTABULON& Workbook, TKsspXMLWriter& Writer, int32_t StyleIndex,
                                 bool IsDefault);

// A border side as fo:border wants it: width, line kind, colour ("0.26pt solid #000000"). The
// dash-dot kinds, which the format's line kinds lack, are written "dashed".
std::string OdsBorderText(const TKBorderStyle& Side);

// "true" or "false".
const char* OdsBoolText(bool Value);

// Column widths and row heights in centimetres: SizeMM / 10 with at most three decimals and no
// trailing zeros, followed by "cm" (16.93 mm gives "1.693cm").
std::string OdsLengthText(double SizeMM);

// A cell's number as office:value wants it: 15 significant digits, no exponent, no grouping.
std::string OdsNumberText(double Value);

// Sets a writer up as every document of the package wants it: one space of indentation per
// level, the converter, CR LF line breaks (the writer's default).
void SetUpOdsWriter(TKsspXMLWriter& Writer, const TKTextConverter& Converter);

// The documents of the package, by the namespace declarations their root elements carry.
enum class TOdsDocument { Content, Styles, Meta, Settings, Manifest };

// The attributes of the root element of Document: its namespace declarations and the version
// ("office:version" or "manifest:version" = "1.2", last). content.xml declares 33 namespaces
// (office, style, text, table, draw, fo, xlink, dc, meta, number, presentation, svg, chart,
// dr3d, math, form, script, ooo, ooow, oooc, dom, xforms, xsd, xsi, rpt, of, xhtml, grddl,
// tableooo, field, formx, css3t); styles.xml the same without xforms, xsd, xsi, field and formx;
// meta.xml office, xlink, dc, meta, ooo and grddl; settings.xml office, xlink, config and ooo;
// the manifest its own namespace.
TKAttrList OdsNamespaces(TOdsDocument Document);
