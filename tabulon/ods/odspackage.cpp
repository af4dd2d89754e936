/*
 * Writes the four small XML documents of an .ods package and assembles the package from them.
 * StartDocument gives every writer the same setup and XML declaration, after which each writer
 * opens its root element with the namespaces of its document kind. SaveWorkbookAsOds checks the
 * sheet selection first, then writes each document into its own TOdsDeflateStream and finishes
 * that stream before starting the next. Only when all five are finished does TOdsArchive store
 * them in the file.
 */
#include "tabulon/ods/odspackage.h"

#include "tabulon/core/datetime.h"
#include "tabulon/model/workbook.h"
#include "tabulon/ods/odscontent.h"
#include "tabulon/ods/odszip.h"
#include "tabulon/save/sheetselection.h"

namespace {

// Sets up the writer of one package document, opens it on Stream and writes the XML declaration;
// false when the writer cannot start on Stream.
bool StartDocument(TKsspXMLWriter& Writer, TStream* Stream, const TKTextConverter& Converter,
                   const std::string& CodePageName, const std::string& BOM) {
  // Setup comes before OpenStream, so the declaration is already written with the converter and
  // the indentation in place.
  SetUpOdsWriter(Writer, Converter);
  if (!Writer.OpenStream(Stream)) return false;
  WriteXmlDeclaration(Writer, CodePageName, BOM);
  return true;
}

#if defined(_WIN32)
// Chosen when the code is compiled; a Linux build's generator text reads "TABULONlib/0.0.3$LINUX".
constexpr const char* kPlatformTag = "WIN32";
#elif defined(__APPLE__)
constexpr const char* kPlatformTag = "DARWIN";
#elif defined(__linux__)
constexpr const char* kPlatformTag = "LINUX";
#else
constexpr const char* kPlatformTag = "UNIX";
#endif

}  // namespace

std::string OdsGeneratorText() { return std::string("TABULONlib/0.0.3$") + kPlatformTag; }

int WriteOdsStyles(const TTABULON& Workbook, TStream* Stream, const TKESaveIntArray&, const TKESaveStrArray&,
                   const TKTextConverter& Converter, const std::string& CodePageName, const std::string& BOM) {
  TKsspXMLWriter writer;
  // Returning here means nothing at all was written to Stream.
  if (!StartDocument(writer, Stream, Converter, CodePageName, BOM)) return kOdsNoStream;
  writer.OpenElement("office:document-styles", OdsNamespaces(TOdsDocument::Styles));
  WriteOdsFontFaceDecls(writer);
  writer.OpenElement("office:styles");
  writer.OpenElement("style:style", {{"style:name", "Default"}, {"style:family", "table-cell"}});
  // Index -1 selects the workbook's default style. With IsDefault true, its font name, size and
  // background colour are written whether or not they hold default values.
  WriteOdsCellStyleProperties(Workbook, writer, -1, true);
  writer.Close();
  return kOdsWritten;
}

int WriteOdsSettings(const TTABULON&, TStream* Stream, const TKESaveIntArray&, const TKESaveStrArray&,
                     const TKTextConverter& Converter, const std::string& CodePageName, const std::string& BOM) {
  TKsspXMLWriter writer;
  if (!StartDocument(writer, Stream, Converter, CodePageName, BOM)) return kOdsNoStream;
  // The empty office:settings is all this document holds; the workbook and the sheet selection are
  // not read.
  writer.OpenElement("office:document-settings", OdsNamespaces(TOdsDocument::Settings));
  writer.OpenElement("office:settings");
  writer.Close();
  return kOdsWritten;
}

int WriteOdsMeta(const TTABULON& Workbook, TStream* Stream, const TKTextConverter& Converter,
                 const std::string& CodePageName, const std::string& BOM) {
  TKsspXMLWriter writer;
  if (!StartDocument(writer, Stream, Converter, CodePageName, BOM)) return kOdsNoStream;
  writer.OpenElement("office:document-meta", OdsNamespaces(TOdsDocument::Meta));
  writer.OpenElement("office:meta");
  // The creation time stands for the date as well: the document says when its data was made.
  const std::string created = DateTimeToXmlText(Workbook.DocumentProperties()->Created());
  // Both dates come from the one formatted string, so they always agree.
  writer.TextElement("meta:creation-date", created);
  writer.TextElement("dc:date", created);
  // The generator text names this library and the build platform's tag.
  writer.TextElement("meta:editing-cycles", "1");
  writer.TextElement("meta:generator", OdsGeneratorText());
  writer.Close();
  return kOdsWritten;
}

int WriteOdsManifest(TStream* Stream, const TKTextConverter& Converter, const std::string& CodePageName,
                     const std::string& BOM) {
  TKsspXMLWriter writer;
  if (!StartDocument(writer, Stream, Converter, CodePageName, BOM)) return kOdsNoStream;
  writer.OpenElement("manifest:manifest", OdsNamespaces(TOdsDocument::Manifest));
  // The package root "/" carries the spreadsheet media type and version 1.2, matching the
  // office:version of the other documents.
  writer.EmptyElement("manifest:file-entry", {{"manifest:media-type", "application/vnd.oasis.opendocument.spreadsheet"},
                                              {"manifest:version", "1.2"},
                                              {"manifest:full-path", "/"}});
  // What a spreadsheet package lists; the thumbnail and the configuration entries name files the
  // archive does not hold.
  static constexpr std::string_view kEntries[][2] = {
      {"text/xml", "meta.xml"},
      {"text/xml", "settings.xml"},
      {"text/xml", "content.xml"},
      {"image/png", "Thumbnails/thumbnail.png"},
      {"", "Configurations2/accelerator/current.xml"},
      {"application/vnd.sun.xml.ui.configuration", "Configurations2/"},
      {"text/xml", "styles.xml"},
  };
  // Each pair gives a media type and a path; the entry whose media type is empty gets an empty
  // attribute.
  for (const auto& [mediaType, path] : kEntries)
    writer.EmptyElement("manifest:file-entry", {{"manifest:media-type", mediaType}, {"manifest:full-path", path}});
  writer.Close();
  return kOdsWritten;
}

int SaveWorkbookAsOds(TTABULON& Workbook, const std::string& FileName, const TKESaveIntArray& SheetNumbers,
                      const TKESaveStrArray& SheetNames, const TKTextConverter& Converter,
                      const std::string& CodePageName, const std::string& BOM) {
  const TSheetSelection selection(Workbook, SheetNumbers, SheetNames);
  // Returning before the archive is constructed leaves any existing file of that name untouched.
  if (!selection.Selected()) return kOdsNothingSelected;

  // Each document is deflated as it is written (content.xml on a second core while it is being
  // produced); the archive only copies the compressed bytes into the file.
  TOdsArchive archive(FileName, DocumentTime());
  // Finish must run before AddEntry and Write, because the archive reads each stream's compressed
  // size, CRC and bytes, which Finish fixes.
  TOdsDeflateStream content, meta, settings, styles, manifest;
  WriteOdsContent(Workbook, &content, selection.PageIndexes(), selection.PageNames(), Converter, CodePageName, BOM);
  content.Finish();
  WriteOdsMeta(Workbook, &meta, Converter, CodePageName, BOM);
  meta.Finish();
  WriteOdsSettings(Workbook, &settings, selection.PageIndexes(), selection.PageNames(), Converter, CodePageName, BOM);
  settings.Finish();
  WriteOdsStyles(Workbook, &styles, selection.PageIndexes(), selection.PageNames(), Converter, CodePageName, BOM);
  styles.Finish();
  WriteOdsManifest(&manifest, Converter, CodePageName, BOM);
  manifest.Finish();

  // AddEntry keeps only a pointer to each stream, so the streams, as locals of this frame, must
  // still exist when archive.Write runs.
  archive.AddEntry("content.xml", content);
  archive.AddEntry("meta.xml", meta);
  archive.AddEntry("settings.xml", settings);
  archive.AddEntry("styles.xml", styles);
  archive.AddEntry("META-INF/manifest.xml", manifest);
  // File creation or write errors are thrown from here, and the compressed pieces are copied into
  // the ZIP without being compressed again.
  archive.Write();
  return kOdsWritten;
}
