/*
 * Changes environment variables for one scope and puts each back as it was when the object is
 * destroyed.
 */
#pragma once
// Test support: environment variables set for one test, their old values put back afterwards.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/posix_compat.h"

namespace karom_test {

class ScopedEnvironment {
 public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // The old value is saved before the change; a null value unsets the variable.
    saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    // Restoring newest first means a name set twice ends with the value it had before the first
    // Set.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->wasSet) {
        setenv(it->name.c_str(), it->value.c_str(), 1);
      } else {
        unsetenv(it->name.c_str());
      }
    }
  }

 private:
  struct Saved {
    std::string name;
    bool wasSet;
    std::string value;
  };
  std::vector<Saved> saved_;
};

}  // namespace karom_test
