// Saving the report as an OpenDocument spreadsheet or an Excel 2003 XML Spreadsheet.
#pragma once

#include <string>

class TTABULON;

constexpr int kReportKindExcelXml = 0;
constexpr int kReportKindOds = 1;

// Saves Workbook's first sheet: Kind 1 as .ods (statistics formulas in OpenDocument notation for
// the file only), any other Kind as Excel 2003 XML. Throws an EStreamError descendant when the file
// cannot be created ("Can not create file <name>") or written; an existing file is then left as it was.
void SaveFlyReport(const std::string& FileName, TTABULON& Workbook, int Kind);
