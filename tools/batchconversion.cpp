/*
 * Converts many logs at once. PlanBatch gives each log one output per format and rejects two logs
 * that would resolve to the same file, before anything is written. RunBatchConversion turns
 * planning and folder errors into exit codes and then calls ConvertBatchJobs. ConvertBatchJobs has
 * the calling thread and extra std::jthreads take job indices from one atomic counter, so each job
 * runs once. Each job reads its flight, converts it with every log of the batch protected, and
 * tells the listener; TBatchReporter's mutex keeps lines from different workers whole.
 */
#include "tools/batchconversion.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "export/logcheck.h"
#include "export/outputguard.h"
#include "base/exitcodes.h"
#include "tools/flightreading.h"

namespace fs = std::filesystem;

namespace {

// A log's path without a trailing slash: "flights/" (a folder, which fails when read) is planned
// as "flights", so that its outputs get a name.
fs::path LogPath(const std::string& Log) {
  const fs::path path(Log);
  // A trailing slash leaves no file name: "flights/" has an empty filename, so its parent path
  // "flights" is used instead.
  return path.has_filename() ? path : path.parent_path();
}

// The output name of a log: its file name without a ".r" ending, in any case.
std::string OutputStem(const std::string& Log) {
  std::string name = LogPath(Log).filename().string();
  // Only the two characters of the ending are dropped: "Day1.R" becomes "Day1", while "Day1.rx"
  // stays as it is.
  if (HasFlightLogEnding(name)) name.resize(name.size() - 2);
  return name;
}

// Standard error shared by the workers: whole lines, and on a terminal a progress line that each
// message first clears.
class TBatchReporter {
 public:
  // Whether standard error is a terminal is decided once; only then are progress lines drawn.
  explicit TBatchReporter(size_t Total) : FTotal(Total), FTerminal(::isatty(STDERR_FILENO) == 1) {}

  void Started(const std::string& Log) {
    const std::lock_guard<std::mutex> lock(FMutex);
    FCurrent = Log;
    ShowProgress();
  }
  void Line(const std::string& Text) {
    const std::lock_guard<std::mutex> lock(FMutex);
    // The progress line is cleared first, so that a message starts at column 0. The progress line
    // is then drawn again below the message.
    ClearProgress();
    std::fprintf(stderr, "%s\n", Text.c_str());
    ShowProgress();
  }
  void Finished(bool Failed) {
    const std::lock_guard<std::mutex> lock(FMutex);
    // The condition picks which counter is incremented, under the same lock as the other members.
    ++(Failed ? FFailed : FConverted);
    ShowProgress();
  }
  void Summary() {
    const std::lock_guard<std::mutex> lock(FMutex);
    ClearProgress();
    std::fprintf(stderr, "%zu converted, %zu failed\n", FConverted, FFailed);
  }
  // Called only after ConvertBatchJobs has joined every worker, so no thread still changes the
  // counters.
  size_t Failed() const { return FFailed; }

 private:
  void ShowProgress() {
    if (!FTerminal) return;
    // "\r" returns to the start of the line and "\033[K" erases the rest, so each redraw replaces
    // the last one. The count is of logs finished so far, converted or failed.
    std::fprintf(stderr, "\r\033[K[%zu/%zu] %s", FConverted + FFailed, FTotal, FCurrent.c_str());
    std::fflush(stderr);
  }
  void ClearProgress() {
    if (FTerminal) std::fputs("\r\033[K", stderr);
  }

  std::mutex FMutex;
  const size_t FTotal;
  const bool FTerminal;
  size_t FConverted = 0;
  size_t FFailed = 0;
  std::string FCurrent;
};

// Converts one log; false when it or any of its outputs failed.
bool ConvertJob(size_t Index, const TBatchJob& Job, std::span<const std::string> AllLogs, TBatchReporter& Reporter,
                const TBatchListener& Listener) {
  Reporter.Started(Job.Log);
  // Lines starting with this prefix concern this log. The first of them, without the prefix,
  // becomes the failure passed to the listener.
  const std::string prefix = "ventorel-export: " + Job.Log + ": ";
  std::string failure;
  const TLogLineSink say = [&](const std::string& Line) {
    Reporter.Line(Line);
    if (failure.empty() && Line.starts_with(prefix)) failure = Line.substr(prefix.size());
  };
  const TFlightToConvert read = ReadFlightOrFailure(Job.Log, say);
  // A log that yields no flight gets its message and Unread only. Converted is never called for
  // it, and nothing is written.
  if (!read.Flight) {
    say(LogMessage(Job.Log, read.Failure));
    if (Listener.Unread) Listener.Unread(Index, read.Failure);
    return false;
  }
  // Any log of the batch, not only this one, must survive the batch.
  const bool written = ConvertFlight(*read.Flight, Job.Outputs, AllLogs, prefix, say);
  // Failure is empty when every output was written, else the first reason captured by say.
  if (Listener.Converted) Listener.Converted(Index, *read.Flight, written ? std::string() : failure);
  return written;
}

}  // namespace

std::string ResolvedOutputPath(const std::string& File) {
  const fs::path path(File);
  // A bare name such as "a.xml" has no parent path, so the working folder stands in. Only the
  // folder is resolved; the file name is kept as given, so a link at the output name itself is not
  // followed.
  const fs::path folder = fs::absolute(path.has_parent_path() ? path.parent_path() : fs::path("."));
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(folder, error);
  // If resolving fails, the absolute folder normalised by text alone is used instead.
  return ((error ? folder.lexically_normal() : resolved) / path.filename()).string();
}

std::vector<TFlightFormat> ParseFormatList(std::string_view List) {
  std::vector<TFlightFormat> formats;
  while (true) {
    // Splits at each comma; the last key runs to the end of the list.
    const size_t comma = List.find(',');
    const std::string_view key = List.substr(0, comma);
    const std::optional<TFlightFormat> format = FlightFormatOfKey(key);
    if (!format) {
      std::string known;
      for (const TFlightFormatInfo& info : FlightFormats()) known += (known.empty() ? "" : ", ") + std::string(info.Key);
      // The message lists every known key, comma-separated, in FlightFormats order.
      throw EBatchUsage("--to: unknown format '" + std::string(key) + "' (use " + known + ")");
    }
    // Repeats are dropped and the first position is kept: "gpx,xml,gpx" gives gpx, xml.
    if (std::find(formats.begin(), formats.end(), *format) == formats.end()) formats.push_back(*format);
    if (comma == std::string_view::npos) break;
    List.remove_prefix(comma + 1);
  }
  return formats;
}

std::vector<TBatchJob> PlanBatch(const TBatchRequest& Request) {
  std::vector<TBatchJob> jobs;
  std::map<std::string, std::string> writers;  // resolved output path -> the log that writes it
  for (const std::string& log : Request.Logs) {
    TBatchJob job{log, {}};
    const fs::path folder = Request.OutDir.empty() ? LogPath(log).parent_path() : fs::path(Request.OutDir);
    for (const TFlightFormat format : Request.Formats) {
      const fs::path output = folder / (OutputStem(log) + "." + FlightFormatInfo(format).Key);
      // Fails when the resolved path is already planned, as for one log given twice or two
      // same-named logs in different folders sharing OutDir.
      const auto [at, added] = writers.emplace(ResolvedOutputPath(output.string()), log);
      if (!added)
        throw EBatchUsage(at->second + " and " + log + " would both write " + output.string() +
                          "; give each log a name of its own or convert them apart");
      job.Outputs.push_back({format, output.string()});
    }
    jobs.push_back(std::move(job));
  }
  return jobs;
}

int RunBatchConversion(const TBatchRequest& Request) {
  std::vector<TBatchJob> jobs;
  try {
    jobs = PlanBatch(Request);
    // The folder is created only after planning succeeds, so a usage error leaves nothing created.
    if (!Request.OutDir.empty()) fs::create_directories(Request.OutDir);
  } catch (const EBatchUsage& e) {
    std::fprintf(stderr, "ventorel-export: %s\n", e.what());
    return kExitUsage;
  } catch (const fs::filesystem_error& e) {
    std::fprintf(stderr, "ventorel-export: cannot create the folder %s: %s\n", Request.OutDir.c_str(),
                 e.code().message().c_str());
    return kExitFailed;
  }

  return ConvertBatchJobs(jobs, Request.Logs, Request.Jobs) == 0 ? kExitOk : kExitFailed;
}

size_t ConvertBatchJobs(std::span<const TBatchJob> Jobs, std::span<const std::string> ProtectedLogs,
                        unsigned JobsAtOnce, const TBatchListener& Listener) {
  TBatchReporter reporter(Jobs.size());
  std::atomic<size_t> next{0};
  const auto work = [&] {
    // next++ is atomic, so each index goes to exactly one thread. A thread stops at the first
    // index past the end.
    for (size_t i = next++; i < Jobs.size(); i = next++)
      reporter.Finished(!ConvertJob(i, Jobs[i], ProtectedLogs, reporter, Listener));
  };
  // hardware_concurrency may report 0, so at least one job runs at a time.
  if (JobsAtOnce == 0) JobsAtOnce = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::jthread> workers;
  // The calling thread also works, so at most JobsAtOnce − 1 extra threads start, and never more
  // than the jobs minus one. For example, JobsAtOnce 8 with 3 logs starts two.
  for (unsigned w = 1; w < std::min<size_t>(JobsAtOnce, Jobs.size()); ++w) workers.emplace_back(work);
  work();
  // Destroying the std::jthreads joins them, so every job has finished before the summary and the
  // count are read.
  workers.clear();  // joins
  reporter.Summary();
  return reporter.Failed();
}
