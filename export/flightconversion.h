// The one way a flight becomes files, for every front end (the window's saves and exports,
// `ventorel LOG OUT`, ventorel-export for one log or many): each output is checked against the
// files that must survive, written in its format, and reported with its result.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "export/flight.h"
#include "export/flightformat.h"

class TTABULON;

// The spreadsheet report of a flight, built into a workbook when an output first asks for it and
// kept from then on: a front end that only draws a flight, or writes its KML, GPX or CSV, never
// builds one. Forget it when the flight it was built for changes.
class TFlightReport {
 public:
  // Workbook receives the report (the window's own, configured one, or a tool's): it must outlive
  // this object.
  explicit TFlightReport(TTABULON& Workbook) : FWorkbook(Workbook) {}

  // The workbook holding Flight's report: built on the first call since construction or Forget
  // (BuildFlyReport, showing Flight.Name), as it is after that. A failure to build throws and
  // leaves nothing built.
  TTABULON& Of(const TFlight& Flight);
  void Forget() { FBuilt = false; }
  bool Built() const { return FBuilt; }
  // How many reports were built: a load builds none, the first spreadsheet save one.
  int Builds() const { return FBuilds; }

 private:
  TTABULON& FWorkbook;
  bool FBuilt = false;
  int FBuilds = 0;
};

struct TFlightOutput {
  TFlightFormat Format;
  std::string FileName;
};

struct TOutputResult {
  enum class TStatus { Written, Refused, Failed };

  TFlightOutput Output;
  TStatus Status = TStatus::Written;
  // Refused: why the file must not be written (names both files). Failed: the error's message,
  // which names the file ("Can not create file NAME", "Error (kml): ...").
  std::string Reason;
};

// Writes every output of Flight in order; a failing output does not stop the others. An output
// that is an existing file among ProtectedFiles or Flight's own log (by any name: a symbolic or
// hard link to it counts) is refused before anything is written. The report formats take their
// report from Report. A file that cannot be written is left as it was.
std::vector<TOutputResult> WriteFlightOutputs(const TFlight& Flight, std::span<const TFlightOutput> Outputs,
                                              TFlightReport& Report,
                                              std::span<const std::string> ProtectedFiles = {});
