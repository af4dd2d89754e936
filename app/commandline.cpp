/*
 * Turns the argument list into a TEntryDecision before any window starts. DecideEntry sends one
 * argument to DecideOne and two to DecideTwo; any other count gets the default window decision.
 * DecideOne lets QCommandLineParser recognise -h, --help and --version, and opens any other
 * argument that does not begin with '-' as a log. DecideTwo rejects options and checks
 * ConversionRefusal before it chooses a conversion. Every exiting decision is built by Exit, and
 * usage errors put the usage line on standard error.
 */
#include "app/commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <optional>

#include "app/cliconvert.h"
#include "base/exitcodes.h"
#include "base/version.h"

namespace {

constexpr const char* kUsageLine = "Usage: ventorel [-h | --help | --version | LOG.r [OUT]]\n";

// Builds an Exit decision whose LogFile and OutputFile stay empty.
TEntryDecision Exit(int Code, std::string Output, std::string Error) {
  TEntryDecision decision;
  decision.Mode = TEntryDecision::TMode::Exit;
  decision.ExitCode = Code;
  decision.Output = std::move(Output);
  decision.Error = std::move(Error);
  return decision;
}

// Exits with kExitUsage and prints nothing on standard output. For example, Why "x" prints
// "ventorel: x" and then the usage line on standard error.
TEntryDecision UsageError(const std::string& Why) { return Exit(kExitUsage, "", "ventorel: " + Why + "\n" + kUsageLine); }

// One argument: an option, or a log to open in the window.
TEntryDecision DecideOne(const std::string& Argument) {
  QCommandLineParser parser;
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this text."));
  const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version."));
  parser.addOption(help);
  parser.addOption(version);
  parser.addPositionalArgument(QStringLiteral("LOG.r"), QStringLiteral("The flight log to open."));
  // The program name comes first, as in argv; the argument goes in as bytes of the local encoding.
  if (!parser.parse({QStringLiteral("ventorel"), QString::fromLocal8Bit(Argument)}))
    return UsageError(parser.errorText().toStdString());
  // This is reached only after parse succeeded, so an unknown option such as "-x" has already
  // become a usage error here.
  if (parser.isSet(help)) return Exit(0, EntryUsage(), "");
  if (parser.isSet(version)) return Exit(0, std::string("ventorel ") + kVentorelVersion + "\n", "");
  // "-" and "--" are no log names either.
  if (Argument.starts_with('-')) return UsageError("Unknown option '" + Argument + "'.");
  // Mode stays Window, so the window opens with Argument as the bytes were typed, not the decoded
  // QString.
  TEntryDecision decision;
  decision.LogFile = Argument;
  return decision;
}

TEntryDecision DecideTwo(const std::string& LogFile, const std::string& OutputFile) {
  // Only "--" marks an option here, so a name such as "-a.r" still counts as a file. This check
  // runs before ConversionRefusal, so an option never reaches the file comparison.
  for (const std::string& argument : {LogFile, OutputFile})
    if (argument.starts_with("--")) return UsageError("'" + argument + "' is an option; a conversion takes LOG.r OUT");
  // A refusal exits with kExitFailed, not kExitUsage, and prints one line on standard error.
  if (std::optional<std::string> refusal = ConversionRefusal(LogFile, OutputFile))
    return Exit(kExitFailed, "", "ventorel: " + *refusal + "\n");
  TEntryDecision decision;
  decision.Mode = TEntryDecision::TMode::Convert;
  decision.LogFile = LogFile;
  decision.OutputFile = OutputFile;
  return decision;
}

}  // namespace

// Starts with kUsageLine, so --help and every usage error share the same first line.
std::string EntryUsage() {
  return std::string(kUsageLine) +
         "Reads the flight logs (.r) of the AEO APACHE OSD.\n"
         "\n"
         "  ventorel              opens the window\n"
         "  ventorel LOG.r        opens the window and loads LOG.r\n"
         "  ventorel LOG.r OUT    converts LOG.r to an Excel 2003 XML Spreadsheet OUT without a\n"
         "                        window: exit code 0 when it was written, 1 otherwise. OUT is\n"
         "                        never the log itself nor a name ending in .r.\n"
         "\n"
         "Options:\n"
         "  -h, --help            show this text\n"
         "  --version             show the version\n"
         "\n"
         "ventorel-export converts to .ods, .kml, .gpx and .csv as well, and many logs at once.\n";
}

TEntryDecision DecideEntry(const std::vector<std::string>& Arguments) {
  if (Arguments.size() == 1) return DecideOne(Arguments[0]);
  if (Arguments.size() == 2) return DecideTwo(Arguments[0], Arguments[1]);
  // Covers zero arguments and three or more: the window opens without a log and the arguments are
  // dropped.
  return TEntryDecision{};
}
