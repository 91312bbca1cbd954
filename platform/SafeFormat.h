#pragma once

#include <QString>
#include <variant>
#include <vector>

// Texts from the language libraries may be used as formats. They are never handed to printf:
// this formatter fills the placeholders it knows (%s, %d, %i, %u, %x, %X with optional flags
// and width) with the given arguments in order, turns "%%" into "%", and leaves anything else,
// and any placeholder beyond the arguments, as literal text.
namespace platform {

using FormatArg = std::variant<QString, long long>;

QString safeFormat(const QString& format, const std::vector<FormatArg>& args);

inline QString safeFormat(const QString& format, const QString& text) {
  return safeFormat(format, std::vector<FormatArg>{text});
}
inline QString safeFormat(const QString& format, long long number) {
  return safeFormat(format, std::vector<FormatArg>{number});
}
inline QString safeFormat(const QString& format, int number) {
  return safeFormat(format, static_cast<long long>(number));
}

}  // namespace platform
