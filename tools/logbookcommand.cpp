#include "tools/logbookcommand.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>

#include "base/exitcodes.h"
#include "base/streams.h"
#include "export/flightevents.h"
#include "export/flightformat.h"
#include "export/flightpage.h"
#include "export/flightsummary.h"
#include "export/logbookpage.h"
#include "export/outputguard.h"
#include "tools/batchconversion.h"

namespace fs = std::filesystem;

namespace {

// What became of one log: its row, or why it has none.
struct TLogbookEntry {
  std::optional<TLogbookFlight> Flight;
  std::string Failure;
};

// The folder the flight pages go to, resolved; the logbook's own folder when OutDir is empty.
fs::path PagesFolder(const TLogbookRequest& Request) {
  if (!Request.OutDir.empty()) return Request.OutDir;
  const fs::path folder = fs::path(Request.Logbook).parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// The path from the logbook's folder to the pages' folder, '/' between its parts ("" for the same
// folder): the links stay right when the two are moved or shared together.
std::string PagesFolderLink(const TLogbookRequest& Request) {
  if (Request.OutDir.empty()) return {};
  const auto resolved = [](const fs::path& Folder) {
    std::error_code error;
    const fs::path absolute = fs::absolute(Folder);
    const fs::path canonical = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : canonical;
  };
  const fs::path logbookFolder = fs::path(Request.Logbook).parent_path();
  const fs::path relative =
      resolved(Request.OutDir).lexically_relative(resolved(logbookFolder.empty() ? fs::path(".") : logbookFolder));
  const std::string link = relative.generic_string();
  return link.empty() || link == "." ? std::string() : link + "/";
}

// Why the command line cannot be carried out (nullopt when it can): a logbook that could replace a
// log or one of the pages.
std::optional<std::string> LogbookRefusal(const TLogbookRequest& Request, const std::vector<TBatchJob>& Jobs) {
  if (HasFlightLogEnding(Request.Logbook))
    return "--logbook: " + Request.Logbook + " is named like a flight log (.r); name the logbook .html";
  const std::string logbook = ResolvedOutputPath(Request.Logbook);
  for (const TBatchJob& job : Jobs) {
    if (IsSameFile(job.Log, Request.Logbook) || ResolvedOutputPath(job.Log) == logbook)
      return "--logbook: " + Request.Logbook + " is the log " + job.Log + "; the logbook must not replace a log";
    if (ResolvedOutputPath(job.Outputs.front().FileName) == logbook)
      return "--logbook: " + Request.Logbook + " would also be the flight page of " + job.Log +
             "; give the logbook another name";
  }
  return std::nullopt;
}

// A failure's reason as the shared page tells it: the system's messages name the log as it was
// given, folders and all, and the page names logs without their folders (PageLogName).
std::string ReasonToShare(std::string Reason, const std::string& Log) {
  const std::string name = PageLogName(Log);
  if (Log.empty() || name == Log) return Reason;
  for (size_t at = Reason.find(Log); at != std::string::npos; at = Reason.find(Log, at + name.size()))
    Reason.replace(at, Log.size(), name);
  return Reason;
}

}  // namespace

int RunLogbook(const TLogbookRequest& Request) {
  std::vector<TBatchJob> jobs;
  try {
    jobs = PlanBatch({{TFlightFormat::Html}, PagesFolder(Request).string(), Request.Jobs, Request.Logs});
    if (const std::optional<std::string> refusal = LogbookRefusal(Request, jobs)) throw EBatchUsage(*refusal);
  } catch (const EBatchUsage& e) {
    std::fprintf(stderr, "ventorel-export: %s\n", e.what());
    return kExitUsage;
  }
  // The folders of the logbook and of the pages, when missing.
  for (const fs::path& folder : {fs::path(Request.Logbook).parent_path(), fs::path(Request.OutDir)}) {
    std::error_code error;
    if (!folder.empty() && !fs::create_directories(folder, error) && error) {
      std::fprintf(stderr, "ventorel-export: cannot create the folder %s: %s\n", folder.c_str(),
                   error.message().c_str());
      return kExitFailed;
    }
  }

  // Each worker fills only the entries of its own logs.
  std::vector<TLogbookEntry> entries(jobs.size());
  const std::string folderLink = PagesFolderLink(Request);
  TBatchListener listener;
  listener.Converted = [&](size_t Index, const TFlight& Flight, const std::string& Failure) {
    if (!Failure.empty()) {
      entries[Index].Failure = Failure;
      return;
    }
    const std::string& page = jobs[Index].Outputs.front().FileName;
    entries[Index].Flight = TLogbookFlight{SummarizeFlight(Flight, PageLogName(jobs[Index].Log)),
                                           FindFlightEvents(Flight.Records).size(),
                                           folderLink + fs::path(page).filename().string()};
  };
  listener.Unread = [&](size_t Index, const std::string& Reason) { entries[Index].Failure = Reason; };
  const size_t failed = ConvertBatchJobs(jobs, Request.Logs, Request.Jobs, listener);

  std::vector<TLogbookFlight> flights;
  std::vector<TLogbookFailure> failures;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].Flight)
      flights.push_back(std::move(*entries[i].Flight));
    else
      failures.push_back({PageLogName(jobs[i].Log), ReasonToShare(entries[i].Failure, jobs[i].Log)});
  }
  try {
    SaveLogbookPage(Request.Logbook, flights, failures);
  } catch (const EStreamError& e) {
    std::fprintf(stderr, "ventorel-export: cannot write the logbook %s: %s\n", Request.Logbook.c_str(), e.what());
    return kExitFailed;
  }
  return failed == 0 ? kExitOk : kExitFailed;
}
