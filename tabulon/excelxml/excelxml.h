// Saving a workbook as one Excel 2003 XML Spreadsheet document: the document properties, the
// workbook window, the styles, and per selected sheet a "Worksheet" with its columns, rows and
// cells, its page setup and its page breaks. The model is only read.
#pragma once

#include <string>

#include "tabulon/save/savehelpers.h"
#include "tabulon/xml/ksspxml.h"

class TTABULON;
class TStream;

// The namespace name that the format binds to its "html" prefix; rich cell data carries it.
inline constexpr const char* kExcelHtmlNamespace = "http://www.w3.org/TR/REC-html40";

// Result codes of the two entries.
constexpr int kExcelXmlWritten = 0;
constexpr int kExcelXmlNotCreated = 1;
constexpr int kExcelXmlNothingSelected = 2;

// Writes the document to FileName: 0 written; 1 the file cannot be created (nothing changes on
// disk); 2 no sheet selected (FileName is left as an empty file). The document goes to a temporary
// file beside the target, which replaces the target only once it is complete: when an error passes
// (a failing write, a converter that throws), the temporary file is removed and an existing
// FileName keeps its old contents. SheetNumbers, SheetNames, Converter, CodePageName and BOM
// select and encode as PrepareSheetSelection and WriteXmlDeclaration describe.
int SaveWorkbookAsExcelXml(TTABULON& Workbook, const std::string& FileName, const TKESaveIntArray& SheetNumbers,
                           const TKESaveStrArray& SheetNames, const TKTextConverter& Converter,
                           const std::string& CodePageName, const std::string& BOM);

// Writes the document into Stream: 0 written; 2 no sheet selected (nothing is written). Errors of
// the stream and of the converter propagate.
int WriteExcelXml(TTABULON& Workbook, TStream& Stream, const TKESaveIntArray& SheetNumbers,
                  const TKESaveStrArray& SheetNames, const TKTextConverter& Converter,
                  const std::string& CodePageName, const std::string& BOM);
