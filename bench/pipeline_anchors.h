// The anchors of the pipeline benchmark: what a developer would otherwise reach for to produce
// the same files, and the floors below which no writer can go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TTABULON;
struct TFlight;
struct TPipelineFlight;

// libxml2's xmlTextWriter writing the elements, attributes and texts of the report's Excel 2003
// XML document to Path, walking the workbook as our writer does.
void WriteExcelXmlWithLibxml2(const TTABULON& Workbook, const std::string& Path);

// libxml2's xmlTextWriter (indenting) writing the elements, attributes and texts of our GPX track
// of Log under LogName to Path: the same names, exact plain coordinates and UTC times.
void WriteGpxWithLibxml2(const TFlight& Log, const std::string& LogName, const std::string& Path);

// Compares two XML files by content: the sequence of elements, their attributes in order,
// processing instructions and texts; whitespace-only text and the difference between <a/> and
// <a></a> are ignored. Returns "" when they agree, else where they part.
std::string CompareXmlContent(const std::string& PathA, const std::string& PathB);

// The report's Excel XML text produced with nothing but std::to_chars and copies of the fixed
// markup, into a buffer of Capacity bytes that is handed to Flush whenever it fills up. Returns
// the count of bytes produced. CreatedText is the document's creation time as it stands there.
int64_t FormatReportPlain(const TPipelineFlight& Flight, const std::string& CreatedText, char* Buffer,
                          size_t Capacity, const std::function<void(std::string_view)>& Flush);

// libxlsxwriter writing the report table from the decoded records (styles, merges, column widths,
// page setup, statistics formulas with their values) to Path.
void WriteReportWithLibxlsxwriter(const TPipelineFlight& Flight, const std::string& Path, bool ConstantMemory,
                                  const std::string& TempDir);

// The entries of a ZIP archive, uncompressed, in archive order.
std::vector<std::pair<std::string, std::string>> ReadZipEntries(const std::string& Path);

// Raw deflate of Data at Level, the compressed bytes going through Scratch (at least 1 MB) and
// dropped. Returns the compressed size.
size_t DeflateWithZlib(std::string_view Data, int Level, std::vector<char>& Scratch);

// igzip's (ISA-L's) streaming raw deflate at Level on one thread: the .ods writer's own codec.
// Returns the compressed size; Scratch is the output buffer, reused.
size_t DeflateWithIgzip(std::string_view Data, int Level, std::vector<char>& Scratch);

// libdeflate's whole-buffer compression at Level into Out (grown to the bound as needed).
// Returns the compressed size.
size_t DeflateWithLibdeflate(std::string_view Data, int Level, std::vector<char>& Out);

// The report table as CSV (every cell's text, the statistics as values).
void WriteReportCsv(const TTABULON& Workbook, const std::string& Path);

// Result of one LibreOffice conversion.
struct TOfficeRun {
  bool Ok = false;
  double WallSeconds = 0;
  double ChildCpuSeconds = 0;
};

// Whether soffice is on the PATH.
bool OfficeAvailable();
// soffice --headless --convert-to ods of Csv into OutDir, with its own user profile in
// ProfileDir (so that it neither waits for nor disturbs another running office).
TOfficeRun ConvertCsvWithOffice(const std::string& Csv, const std::string& OutDir, const std::string& ProfileDir);
