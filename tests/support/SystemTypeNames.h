#pragma once

#include <string>

#include "station/link/LinkTypes.h"

namespace testing_support {

inline std::string systemTypeName(station::SystemType type) {
  switch (type) {
    case station::SystemType::Q:
      return "Q";
    case station::SystemType::NX:
      return "NX";
    case station::SystemType::NXM:
      return "NXM";
  }
  return "Unknown";
}

// Names the cases of a suite run once per system type.
inline constexpr auto bySystemType = [](const auto& info) { return systemTypeName(info.param); };

}  // namespace testing_support
