/*
 * Saves a workbook as an ODS package. Each package document (content, meta, settings, styles,
 * manifest) gets its own XML writer over its own deflating stream. Each stream is finished as soon
 * as its document is written, and only then are the streams handed to the archive, which copies
 * their compressed bytes into FileName. Each document writer returns 2 when its writer cannot
 * start on the stream and 0 otherwise.
 */
#include "tabulon/odspackage.h"

#include "tabulon/odscontent.h"
#include "tabulon/odszip.h"
#include "tabulon/workbook.h"

namespace {

void OpenElement(TKsspXMLWriter& W, std::string_view Name) { W.StartElement(Name, true, true, true); }
void EmptyElement(TKsspXMLWriter& W, std::string_view Name) { W.WriteEmptyElement(Name, true, true); }
// The XML writer's boolean flags are fixed once per element kind here, so the document writers
// below differ only in names and text.
void TextElement(TKsspXMLWriter& W, std::string_view Name, std::string_view Text) {
  W.WriteElement(Name, Text, true, false, true);
}

// Creates the writer of one package document and writes its XML declaration; false when the
// writer cannot start on Stream.
bool StartDocument(TKsspXMLWriter& Writer, TStream* Stream, const TKTextConverter& Converter,
                   const std::string& CodePageName, const std::string& BOM) {
  // Converter goes to the writer before the stream opens, and the declaration is written only
  // after OpenStream succeeds.
  SetUpOdsWriter(Writer, Converter);
  if (!Writer.OpenStream(Stream)) return false;
  WriteXmlDeclaration(Writer, CodePageName, BOM);
  return true;
}

#if defined(_WIN32)
constexpr const char* kPlatformTag = "WIN32";
#elif defined(__APPLE__)
constexpr const char* kPlatformTag = "DARWIN";
#elif defined(__linux__)
constexpr const char* kPlatformTag = "LINUX";
#else
constexpr const char* kPlatformTag = "UNIX";
#endif

}  // namespace

// For example, a Linux build yields "TABULONlib/0.0.3$LINUX", which WriteOdsMeta writes as
// meta:generator.
std::string OdsGeneratorText() { return std::string("TABULONlib/0.0.3$") + kPlatformTag; }

// The sheet arrays are not used, so the styles document holds the same single "Default" table-cell
// style whatever sheets are saved.
int WriteOdsStyles(const TTABULON& Workbook, TStream* Stream, const TKESaveIntArray&, const TKESaveStrArray&,
                   const TKTextConverter& Converter, const std::string& CodePageName, const std::string& BOM) {
  TKsspXMLWriter writer;
  if (!StartDocument(writer, Stream, Converter, CodePageName, BOM)) return 2;
  // The attributes gathered in attrs go on the next element opened, which is why attrs is cleared
  // after each element and before the next one's attributes are added.
  TKAttributes& attrs = writer.Attributes();
  AddOdsNamespaces(writer, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 25, 26, 27,
                            28, 29, 32, 33});
  OpenElement(writer, "office:document-styles");
  attrs.Clear();
  WriteOdsFontFaceDecls(writer);
  attrs.Clear();
  OpenElement(writer, "office:styles");
  attrs.Clear();
  attrs.Add("style:name", "Default");
  attrs.Add("style:family", "table-cell");
  OpenElement(writer, "style:style");
  WriteOdsCellStyleProperties(Workbook, writer, -1, true);
  // The three closes run innermost first: style:style, office:styles, then office:document-styles.
  writer.EndElement();
  writer.EndElement();
  writer.EndElement();
  writer.Close();
  return 0;
}

// Writes a settings document whose office:settings element is empty. The workbook and sheet arrays
// are ignored.
int WriteOdsSettings(const TTABULON&, TStream* Stream, const TKESaveIntArray&, const TKESaveStrArray&,
                     const TKTextConverter& Converter, const std::string& CodePageName, const std::string& BOM) {
  TKsspXMLWriter writer;
  if (!StartDocument(writer, Stream, Converter, CodePageName, BOM)) return 2;
  TKAttributes& attrs = writer.Attributes();
  AddOdsNamespaces(writer, {1, 7});
  // The config namespace is written out in full between the two namespace groups, so it falls
  // between them in the root element's declarations.
  attrs.Add("xmlns:config", "urn:oasis:names:tc:opendocument:xmlns:config:1.0");
  AddOdsNamespaces(writer, {18, 33});
  OpenElement(writer, "office:document-settings");
  attrs.Clear();
  OpenElement(writer, "office:settings");
  writer.EndElement();
  writer.EndElement();
  writer.Close();
  return 0;
}

int WriteOdsMeta(const TTABULON& Workbook, TStream* Stream, const TKTextConverter& Converter,
                 const std::string& CodePageName, const std::string& BOM) {
  TKsspXMLWriter writer;
  if (!StartDocument(writer, Stream, Converter, CodePageName, BOM)) return 2;
  TKAttributes& attrs = writer.Attributes();
  AddOdsNamespaces(writer, {1, 7, 8, 9, 18, 28, 33});
  OpenElement(writer, "office:document-meta");
  attrs.Clear();
  OpenElement(writer, "office:meta");
  // The creation time stands for the date as well: the document says when its data was made.
  const std::string created = DateTimeToXmlText(Workbook.DocumentProperties()->Created());
  TextElement(writer, "meta:creation-date", created);
  TextElement(writer, "dc:date", created);
  // The cycle count is always "1", however often the workbook has been saved.
  TextElement(writer, "meta:editing-cycles", "1");
  TextElement(writer, "meta:generator", OdsGeneratorText());
  writer.EndElement();
  writer.EndElement();
  writer.Close();
  return 0;
}

int WriteOdsManifest(TStream* Stream, const TKTextConverter& Converter, const std::string& CodePageName,
                     const std::string& BOM) {
  TKsspXMLWriter writer;
  if (!StartDocument(writer, Stream, Converter, CodePageName, BOM)) return 2;
  TKAttributes& attrs = writer.Attributes();
  attrs.Clear();
  attrs.Add("xmlns:manifest", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
  attrs.Add("manifest:version", "1.2");
  // The root file-entry for "/" carries the spreadsheet media type and the same manifest version
  // as the manifest element itself.
  OpenElement(writer, "manifest:manifest");
  attrs.Clear();
  attrs.Add("manifest:media-type", "application/vnd.oasis.opendocument.spreadsheet");
  attrs.Add("manifest:version", "1.2");
  attrs.Add("manifest:full-path", "/");
  EmptyElement(writer, "manifest:file-entry");
  // Each row is {media type, full path}. A row with an empty media type is written with an empty
  // manifest:media-type attribute.
  static constexpr const char* kEntries[][2] = {
      {"text/xml", "meta.xml"},
      {"text/xml", "settings.xml"},
      {"text/xml", "content.xml"},
      {"image/png", "Thumbnails/thumbnail.png"},
      {"", "Configurations2/accelerator/current.xml"},
      {"application/vnd.sun.xml.ui.configuration", "Configurations2/"},
      {"text/xml", "styles.xml"},
  };
  for (const auto& entry : kEntries) {
    attrs.Clear();
    attrs.Add("manifest:media-type", entry[0]);
    attrs.Add("manifest:full-path", entry[1]);
    EmptyElement(writer, "manifest:file-entry");
  }
  writer.EndElement();
  writer.Close();
  return 0;
}

// Returns 2 when the sheet selection cannot be prepared and 0 after the archive is written.
// Failures to create or write the archive surface as the exceptions thrown by TOdsArchive::Write.
int SaveWorkbookAsOds(TTABULON& Workbook, const std::string& FileName, const TKESaveIntArray& SheetNumbers,
                      const TKESaveStrArray& SheetNames, const TKTextConverter& Converter,
                      const std::string& CodePageName, const std::string& BOM) {
  TKESaveIntArray pageIndexes;
  TKESaveStrArray pageNames;
  int32_t pageCount = 0;
  const TKSheetSelectionGuard selection(pageIndexes, pageNames);
  if (!PrepareSheetSelection(Workbook, SheetNumbers, SheetNames, pageIndexes, pageNames, pageCount)) return 2;

  // Each document is deflated as it is written (content.xml on a second core while it is being
  // produced); the archive only copies the compressed bytes into the file.
  TOdsArchive archive(FileName);
  TOdsDeflateStream content, meta, settings, styles, manifest;
  WriteOdsContent(Workbook, &content, pageIndexes, pageNames, Converter, CodePageName, BOM);
  // Finish compresses the last chunk and waits for any worker. It then fixes the compressed size,
  // the piece offsets and the CRC that the archive reports to libzip. Any further Write on that
  // stream throws.
  content.Finish();
  WriteOdsMeta(Workbook, &meta, Converter, CodePageName, BOM);
  meta.Finish();
  WriteOdsSettings(Workbook, &settings, pageIndexes, pageNames, Converter, CodePageName, BOM);
  settings.Finish();
  WriteOdsStyles(Workbook, &styles, pageIndexes, pageNames, Converter, CodePageName, BOM);
  styles.Finish();
  WriteOdsManifest(&manifest, Converter, CodePageName, BOM);
  manifest.Finish();

  // AddEntry keeps only a pointer to each stream, so every stream must stay alive until Write
  // returns, as these locals do.
  archive.AddEntry("content.xml", content);
  archive.AddEntry("meta.xml", meta);
  archive.AddEntry("settings.xml", settings);
  archive.AddEntry("styles.xml", styles);
  archive.AddEntry("META-INF/manifest.xml", manifest);
  // The target file is replaced only when libzip commits a complete archive. On failure the
  // temporary file is discarded and the exception is raised from here.
  archive.Write();
  return 0;
}
