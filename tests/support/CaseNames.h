#pragma once

#include <cctype>
#include <string>
#include <string_view>
#include <tuple>

namespace testing_support {

// Name generators for parameterised suites: a case is run again by the name CTest printed, so
// the name must be readable and the same in every build.

// The case's `name` field.
inline constexpr auto byName = [](const auto& info) { return std::string(info.param.name); };

// Two named cases combined (::testing::Combine): the first's name, then the second's.
inline constexpr auto byBothNames = [](const auto& info) {
  return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
};

// A case whose parameter is itself a plain name ("rus", "eng").
inline constexpr auto byText = [](const auto& info) { return std::string(info.param); };

// "probe is item 1" -> "ProbeIsItem1": ASCII letters and digits only, each word capitalised.
inline std::string identifier(std::string_view words) {
  std::string out;
  bool wordStart = true;
  for (const char c : words) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80 && std::isalnum(u)) {
      out += wordStart ? static_cast<char>(std::toupper(u)) : c;
      wordStart = false;
    } else {
      wordStart = true;
    }
  }
  return out;
}

// The case's `what` field, a short description in words.
inline constexpr auto byDescription = [](const auto& info) { return identifier(info.param.what); };

// "<prefix><number>" for a suite whose parameter is a number ("Devices2").
inline auto byNumber(std::string prefix) {
  return [prefix](const auto& info) { return prefix + std::to_string(info.param); };
}

}  // namespace testing_support
