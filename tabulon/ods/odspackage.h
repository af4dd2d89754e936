// The .ods package: content.xml, meta.xml, settings.xml, styles.xml and META-INF/manifest.xml,
// produced in memory and stored as a ZIP archive.
#pragma once

#include <string>

#include "tabulon/ods/odscontent.h"
#include "tabulon/save/savehelpers.h"
#include "tabulon/xml/ksspxml.h"

class TTABULON;
class TStream;

// Saves the selected sheets of Workbook as an OpenDocument spreadsheet. SheetNumbers empty means
// every sheet; SheetNames empty means the sheet titles (see PrepareSheetSelection). Converter,
// CodePageName and BOM go to every XML document of the package.
// Returns kOdsWritten when the file was written and kOdsNothingSelected when no valid sheet is
// selected (no file is created or changed then). All five documents are complete before the file
// system is touched; a file that cannot be created or written raises EFCreateError / EWriteError
// naming the file and the reason, and an existing file of that name is then left as it was.
// Errors of the converter pass to the caller the same way.
int SaveWorkbookAsOds(TTABULON& Workbook, const std::string& FileName, const TKESaveIntArray& SheetNumbers,
                      const TKESaveStrArray& SheetNames, const TKTextConverter& Converter,
                      const std::string& CodePageName, const std::string& BOM);

// styles.xml: the font declarations and the one named cell style "Default" (the workbook's
// default style). PageIndexes and PageNames are not used. kOdsWritten, or kOdsNoStream when the
// writer cannot start on Stream (null).
int WriteOdsStyles(const TTABULON& Workbook, TStream* Stream, const TKESaveIntArray& PageIndexes,
                   const TKESaveStrArray& PageNames, const TKTextConverter& Converter,
                   const std::string& CodePageName, const std::string& BOM);

// settings.xml: the root element and an empty office:settings. Results as above.
int WriteOdsSettings(const TTABULON& Workbook, TStream* Stream, const TKESaveIntArray& PageIndexes,
                     const TKESaveStrArray& PageNames, const TKTextConverter& Converter,
                     const std::string& CodePageName, const std::string& BOM);

// meta.xml: creation date and dc:date (both the workbook's creation time), editing cycles and
// the generator. Results as above.
int WriteOdsMeta(const TTABULON& Workbook, TStream* Stream, const TKTextConverter& Converter,
                 const std::string& CodePageName, const std::string& BOM);

// META-INF/manifest.xml: the package root and the entries a spreadsheet package lists. Results
// as above.
int WriteOdsManifest(TStream* Stream, const TKTextConverter& Converter, const std::string& CodePageName,
                     const std::string& BOM);

// The text of meta:generator: "TABULONlib/0.0.3$" followed by the build platform's tag.
std::string OdsGeneratorText();
