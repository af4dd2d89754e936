#include "tests/common/readers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testsupport {

// ---------------------------------------------------------------- processes

namespace {

// Output goes to unlinked files rather than pipes: nothing has to read while the program runs,
// so a talkative program cannot block on a full pipe.
int CaptureFile() {
  std::string name = (fs::temp_directory_path() / "ventorel-test-capture-XXXXXX").string();
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot create a capture file in " + fs::temp_directory_path().string());
  unlink(name.c_str());
  return fd;
}

std::string ReadFd(int Fd) {
  std::string out;
  lseek(Fd, 0, SEEK_SET);
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(Fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

// Waits for Pid until Deadline; kills its process group then. False when it was killed.
bool WaitUntil(pid_t Pid, std::chrono::steady_clock::time_point Deadline, int& Status) {
  for (;;) {
    const pid_t done = waitpid(Pid, &Status, WNOHANG);
    if (done == Pid) return true;
    if (done < 0 && errno != EINTR) return true;
    if (std::chrono::steady_clock::now() >= Deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (kill(-Pid, SIGKILL) != 0) kill(Pid, SIGKILL);
  while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
  }
  return false;
}

}  // namespace

TRunResult RunProgram(const std::vector<std::string>& Argv, const fs::path& WorkDir,
                      const std::vector<std::string>& ExtraEnv, std::chrono::seconds Timeout) {
  TRunResult result;
  if (Argv.empty()) return result;
  const int outFd = CaptureFile();
  const int errFd = CaptureFile();
  std::vector<char*> args;
  for (const std::string& arg : Argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  const auto deadline = std::chrono::steady_clock::now() + Timeout;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // A group of its own, so that a timeout also ends what the program started (LibreOffice's
    // start script runs the office as a child).
    setpgid(0, 0);
    const int nullFd = open("/dev/null", O_RDONLY);
    if (nullFd >= 0) dup2(nullFd, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    if (!WorkDir.empty() && chdir(WorkDir.c_str()) != 0) _exit(126);
    for (const std::string& entry : ExtraEnv) {
      const size_t eq = entry.find('=');
      setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
    }
    execvp(args[0], args.data());
    _exit(127);
  }
  if (pid > 0) {
    setpgid(pid, pid);  // also here, so that the group exists whichever process runs first
    int status = 0;
    result.TimedOut = !WaitUntil(pid, deadline, status);
    if (!result.TimedOut && WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  }
  result.Out = ReadFd(outFd);
  result.Err = ReadFd(errFd);
  if (result.TimedOut)
    result.Err += "\n(killed after " + std::to_string(Timeout.count()) + " s: " + Argv[0] + " did not finish)\n";
  close(outFd);
  close(errFd);
  return result;
}

fs::path FindOnPath(const std::string& Name) {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    const fs::path candidate = fs::path(dir) / Name;
    if (access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate)) return candidate;
  }
  return {};
}

// ---------------------------------------------------------------- CSV

TTable ParseCsv(const std::string& Text) {
  TTable rows(1);
  std::string field;
  bool quoted = false;
  bool fieldStarted = false;  // a quote or a character seen: the last line holds a field
  for (size_t i = 0; i < Text.size(); ++i) {
    const char ch = Text[i];
    if (quoted) {
      if (ch == '"' && i + 1 < Text.size() && Text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (ch == '"') {
        quoted = false;
      } else {
        field += ch;
      }
    } else if (ch == '"') {
      quoted = true;
      fieldStarted = true;
    } else if (ch == ',') {
      rows.back().push_back(std::move(field));
      field.clear();
      fieldStarted = false;
    } else if (ch == '\n' || ch == '\r') {
      if (ch == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
      rows.back().push_back(std::move(field));
      field.clear();
      fieldStarted = false;
      rows.emplace_back();
    } else {
      field += ch;
      fieldStarted = true;
    }
  }
  if (fieldStarted || !rows.back().empty()) rows.back().push_back(std::move(field));
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// ---------------------------------------------------------------- readers

namespace {

// Readers take file names in the locale's encoding; the names in the tests are UTF-8.
const std::vector<std::string> kReaderEnv = {"LC_ALL=C.UTF-8"};

}  // namespace

TRunResult LibreOfficeConvert(const std::vector<fs::path>& Files, const std::string& Format, const fs::path& OutDir,
                              const fs::path& ProfileDir, const std::string& InFilter) {
  std::vector<std::string> argv = {"soffice", "--headless", "--norestore", "--nologo", "--nolockcheck",
                                   "-env:UserInstallation=file://" + fs::absolute(ProfileDir).string()};
  if (!InFilter.empty()) argv.push_back("--infilter=" + InFilter);
  argv.insert(argv.end(), {"--convert-to", Format, "--outdir", OutDir.string()});
  for (const fs::path& file : Files) argv.push_back(file.string());
  return RunProgram(argv, {}, kReaderEnv, kLibreOfficeTimeout);
}

TRunResult LibreOfficeToCsv(const std::vector<fs::path>& Files, const fs::path& OutDir, const fs::path& ProfileDir,
                            bool Formulas) {
  // Comma, quote, UTF-8, from line 1, English (USA) number forms, raw values not as shown,
  // formulas only when asked.
  const std::string filter = std::string("csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,false,") +
                             (Formulas ? "true" : "false");
  return LibreOfficeConvert(Files, filter, OutDir, ProfileDir);
}

TRunResult GnumericToCsv(const fs::path& File, const fs::path& Csv, bool Recalc, bool EverySheet) {
  std::vector<std::string> argv = {"ssconvert"};
  if (Recalc) argv.push_back("--recalc");
  if (EverySheet) argv.push_back("-S");
  argv.insert(argv.end(), {"-T", "Gnumeric_stf:stf_csv", File.string(), Csv.string()});
  return RunProgram(argv, {}, kReaderEnv);
}

TRunResult GnumericToXml(const fs::path& File, const fs::path& Xml) {
  return RunProgram({"ssconvert", "-T", "Gnumeric_XmlIO:sax:0", File.string(), Xml.string()}, {}, kReaderEnv);
}

}  // namespace testsupport
