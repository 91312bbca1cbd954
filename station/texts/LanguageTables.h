#pragma once

#include <QString>
#include <array>

namespace station {

// The program's two string tables, filled once by ApplyLanguage when the boot window is shown
// and read-only afterwards. Entry i of MessageTexts is string 1000 + i of the message library;
// entries 0..29 of FilterWords come from the filter-word library.
using MessageTexts = std::array<QString, 1000>;
using FilterWords = std::array<QString, 200>;

// MessageTexts entries from here on hold the program's own failure formats, one per
// platform::Failure in its order; the windows read none of them.
inline constexpr int kFailureTextsFirst = 900;

struct LanguageTables {
  MessageTexts messageTexts;
  FilterWords filterWords;
  int filterWordBase = 0;  // 1 Russian, 31 English, 61 Turkish, 0 none

  const QString& message(int index) const {
    static const QString empty;
    return index >= 0 && index < static_cast<int>(messageTexts.size()) ? messageTexts[index] : empty;
  }
};

}  // namespace station
