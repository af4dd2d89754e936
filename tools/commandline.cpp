/*
 * Parses a tool's command line with CLI11 and runs Check. It turns help, version and parse errors
 * into exit codes, printing a usage hint for errors.
 */
#include "tools/commandline.h"

#include <cstdio>

std::optional<int> ParseCommandLine(CLI::App& App, int argc, char** argv, const std::string& UsageHint,
                                    const std::function<void()>& Check) {
  try {
    App.parse(argc, argv);
    if (Check) Check();
    return std::nullopt;
  } catch (const CLI::CallForHelp& e) {
    return App.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return App.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s: %s\n%s\n", App.get_name().c_str(), e.what(), UsageHint.c_str());
    return kExitUsage;
  }
}
