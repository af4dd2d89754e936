// Throughput of the XML writer on a report-like document (rows of cells with a styled data
// element holding a short number), against libxml2's xmlTextWriter writing the same elements.
#include <benchmark/benchmark.h>
#include <libxml/xmlwriter.h>

#include <string>
#include <vector>

#include "base/numtext.h"
#include "base/streams.h"
#include "tabulon/xml/ksspxml.h"

namespace {

// Each row holds 13 Cell elements, so the 85,000 rows give 1,105,000 cells, each with one ss:Data
// child.
constexpr int kColumns = 13;
constexpr int kRows = 85000;  // about 100 MB of output
// 120 << 20 is 125,829,120 bytes, which is more than the report writes, so both output buffers are
// prepared larger than one run's output.
constexpr size_t kReserve = 120u << 20;

// Number texts as a report holds them: integers, decimals, negative values.
const std::vector<std::string>& Numbers() {
  // Built once per process and shared by every benchmark, so each run writes the same number
  // texts.
  static const std::vector<std::string> numbers = [] {
    std::vector<std::string> texts;
    for (int i = 0; i < 4096; ++i) {
      std::string text;
      // i % 4 picks the form. For example, i = 5 gives AppendDecimals(0.0865, 5), i = 6 gives
      // AppendDecimals(-7.5, 2), and i = 7 gives AppendGeneral(47.007).
      switch (i % 4) {
        case 0: AppendInt(text, i * 37); break;
        case 1: AppendDecimals(text, i * 0.0173, 5); break;
        case 2: AppendDecimals(text, -i * 1.25, 2); break;
        default: AppendGeneral(text, 47.0 + i / 1000.0); break;
      }
      texts.push_back(text);
    }
    return texts;
  }();
  return numbers;
}

const char* StyleOf(int Column) {
  static const char* const styles[] = {"s21", "s22", "s23"};
  // Columns cycle through the three style IDs: column 4 gets "s22", and column 12 gets "s21".
  return styles[Column % 3];
}

void WriteReport(TKsspXMLWriter& W, TKAttributes& CellAttrs, TKAttributes& DataAttrs) {
  const std::vector<std::string>& numbers = Numbers();
  std::string index;
  // The writer's own attribute list is cleared and refilled before each element that takes its
  // attributes from it: first with version for the xml declaration, then empty for Table.
  W.Attributes().Clear();
  W.Attributes().Add("version", "1.0");
  W.WritePI("xml", false, true);
  W.Attributes().Clear();
  W.StartElement("Table", true, true, true);
  // n counts every cell in the report. n++ & 4095 wraps it into 0..4095, so cell 4096 reuses
  // number text 0.
  size_t n = 0;
  for (int row = 0; row < kRows; ++row) {
    index.clear();
    AppendInt(index, row + 1);
    W.Attributes().Clear();
    W.Attributes().Add("ss:Index", index);
    W.StartElement("Row", true, true, true);
    for (int col = 0; col < kColumns; ++col) {
      CellAttrs.Clear();
      CellAttrs.Add("ss:StyleID", StyleOf(col));
      // Cell and ss:Data take their attributes from caller-owned lists passed by pointer.
      // RunWriter keeps those lists and reuses them across all runs.
      W.StartElement("Cell", &CellAttrs, true, true, true);
      DataAttrs.Clear();
      DataAttrs.Add("ss:Type", "Number");
      W.WriteElement("ss:Data", numbers[n++ & 4095], &DataAttrs, true, false, false);
      // Closes the Cell. The Row is closed after its 13 cells.
      W.EndElement();
    }
    W.EndElement();
  }
}

// Memory is slow to fault in on first touch here: the output space is touched once per process,
// before any timing, and reused by every run.
TMemoryStream& OutputStream() {
  static TMemoryStream* const stream = [] {
    auto* s = new TMemoryStream;  // lives for the whole process
    const std::string zeros(kReserve, '\0');
    // Growing the stream to kReserve zero bytes touches every page once; Clear() then empties it
    // before the first run.
    s->Write(zeros.data(), static_cast<int64_t>(zeros.size()));
    s->Clear();
    return s;
  }();
  return *stream;
}

xmlBufferPtr OutputBuffer() {
  static xmlBufferPtr buffer = [] {
    xmlBufferPtr b = xmlBufferCreateSize(kReserve);
    // Adding the zeros touches the buffer's pages. Each run's xmlBufferEmpty resets its length
    // before writing.
    const std::string zeros(kReserve - 1024, '\0');
    xmlBufferAdd(b, BAD_CAST zeros.data(), static_cast<int>(zeros.size()));
    return b;
  }();
  return buffer;
}

// A nullptr Converter gives the plain run. Each iteration clears the shared stream and writes the
// report with a fresh writer.
void RunWriter(benchmark::State& State, const TKTextConverter& Converter) {
  TMemoryStream& stream = OutputStream();
  TKAttributes cellAttrs, dataAttrs;
  int64_t bytes = 0;
  for (auto _ : State) {
    stream.Clear();
    TKsspXMLWriter writer;
    writer.SetIndentWidth(1);
    writer.SetConverter(Converter);
    writer.OpenStream(&stream);
    WriteReport(writer, cellAttrs, dataAttrs);
    writer.Close();
    // bytes adds up every run's output for the throughput figure. The MB counter below shows only
    // the last run's size.
    bytes += stream.Size();
    // Keeps the written output observable so the work is not optimised away.
    benchmark::DoNotOptimize(stream.Memory());
  }
  State.SetBytesProcessed(bytes);
  State.counters["MB"] = static_cast<double>(stream.Size()) / 1e6;
}

void BM_KsspXMLWriter_Report(benchmark::State& State) { RunWriter(State, nullptr); }

// Every piece through a converter that returns it unchanged: the cost of the converter path.
void BM_KsspXMLWriter_Report_Converter(benchmark::State& State) {
  // The lambda becomes the TKTextConverter that RunWriter passes to the writer.
  RunWriter(State, [](const std::string& Piece) { return Piece; });
}

void BM_LibXml2_TextWriter_Report(benchmark::State& State) {
  const std::vector<std::string>& numbers = Numbers();
  xmlBufferPtr buffer = OutputBuffer();
  std::string index;
  int64_t bytes = 0;
  for (auto _ : State) {
    xmlBufferEmpty(buffer);
    xmlTextWriterPtr w = xmlNewTextWriterMemory(buffer, 0);
    xmlTextWriterSetIndent(w, 1);
    // A one-space indent string matches SetIndentWidth(1) on the other writer.
    xmlTextWriterSetIndentString(w, BAD_CAST " ");
    xmlTextWriterStartDocument(w, "1.0", nullptr, nullptr);
    xmlTextWriterStartElement(w, BAD_CAST "Table");
    size_t n = 0;
    for (int row = 0; row < kRows; ++row) {
      index.clear();
      AppendInt(index, row + 1);
      xmlTextWriterStartElement(w, BAD_CAST "Row");
      // libxml2 takes attributes after StartElement, whereas the other writer takes them before
      // the element is started.
      xmlTextWriterWriteAttribute(w, BAD_CAST "ss:Index", BAD_CAST index.c_str());
      for (int col = 0; col < kColumns; ++col) {
        xmlTextWriterStartElement(w, BAD_CAST "Cell");
        xmlTextWriterWriteAttribute(w, BAD_CAST "ss:StyleID", BAD_CAST StyleOf(col));
        xmlTextWriterStartElement(w, BAD_CAST "ss:Data");
        xmlTextWriterWriteAttribute(w, BAD_CAST "ss:Type", BAD_CAST "Number");
        xmlTextWriterWriteString(w, BAD_CAST numbers[n++ & 4095].c_str());
        xmlTextWriterEndElement(w);
        // The two EndElement calls close ss:Data and then Cell.
        xmlTextWriterEndElement(w);
      }
      xmlTextWriterEndElement(w);
    }
    xmlTextWriterEndDocument(w);
    // Only the writer is freed. The buffer belongs to OutputBuffer and is reused by the next run.
    xmlFreeTextWriter(w);
    bytes += xmlBufferLength(buffer);
    benchmark::DoNotOptimize(xmlBufferContent(buffer));
  }
  State.SetBytesProcessed(bytes);
  State.counters["MB"] = static_cast<double>(xmlBufferLength(buffer)) / 1e6;
}

}  // namespace

// Each benchmark runs for at least one second and reports in milliseconds.
BENCHMARK(BM_KsspXMLWriter_Report)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_KsspXMLWriter_Report_Converter)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LibXml2_TextWriter_Report)->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
