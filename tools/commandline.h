// What the command-line tools share around CLI11: one way to parse, answer --help and --version,
// and report a usage error.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>

#include "base/exitcodes.h"

// Parses the command line, then runs Check (which throws CLI::ValidationError for what CLI11
// cannot know). Returns nullopt when the tool should go on; otherwise the exit code: 0 after
// printing --help or --version, kExitUsage after "<App name>: <why>" and UsageHint on
// standard error.
std::optional<int> ParseCommandLine(CLI::App& App, int argc, char** argv, const std::string& UsageHint,
                                    const std::function<void()>& Check = {});
