// An environment variable set or removed for the length of a scope in a test.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace testsupport {

// Sets Name to Value, or removes it when Value is empty (std::nullopt), and puts back what it was
// when the scope ends.
class TScopedEnv {
 public:
  TScopedEnv(std::string Name, const std::optional<std::string>& Value) : FName(std::move(Name)) {
    if (const char* previous = std::getenv(FName.c_str())) FPrevious = previous;
    Apply(Value);
  }
  ~TScopedEnv() { Apply(FPrevious); }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  void Apply(const std::optional<std::string>& Value) const {
    if (Value)
      setenv(FName.c_str(), Value->c_str(), 1);
    else
      unsetenv(FName.c_str());
  }

  std::string FName;
  std::optional<std::string> FPrevious;
};

}  // namespace testsupport
