// Saving the report as an OpenDocument spreadsheet or an Excel 2003 XML Spreadsheet.
#pragma once

#include <string>

class TTABULON;

// The two formats of the report. Saving also takes the kind as an integer: 1 is ODS, any other
// value Excel XML.
enum class TReportKind { ExcelXml = 0, Ods = 1 };
constexpr TReportKind ReportKindOf(int Kind) { return Kind == 1 ? TReportKind::Ods : TReportKind::ExcelXml; }

// Saves Workbook's first sheet as .ods (statistics formulas in OpenDocument notation for the file
// only) or as Excel 2003 XML. Throws an EStreamError descendant when the file cannot be created
// ("Can not create file <name>") or written; an existing file is then left as it was.
void SaveFlyReport(const std::string& FileName, TTABULON& Workbook, TReportKind Kind);
void SaveFlyReport(const std::string& FileName, TTABULON& Workbook, int Kind);
