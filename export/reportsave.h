// Saving the report as an OpenDocument spreadsheet or an Excel 2003 XML Spreadsheet.
#pragma once

#include <string>

#include "export/flightformat.h"

class TTABULON;

// Saves Workbook's first sheet as .ods (TFlightFormat::Ods; statistics formulas in OpenDocument
// notation for the file only) or as Excel 2003 XML (any other format). The integer kind is the
// same choice: 1 is ODS, any other value Excel XML. Throws an EStreamError descendant when the file cannot be created
// ("Can not create file <name>") or written; an existing file is then left as it was.
void SaveFlyReport(const std::string& FileName, TTABULON& Workbook, TFlightFormat Format);
void SaveFlyReport(const std::string& FileName, TTABULON& Workbook, int Kind);
