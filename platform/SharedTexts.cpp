#include "platform/SharedTexts.h"

#include "platform/Cp1251.h"

namespace platform {

namespace {
constexpr std::size_t kEntries = std::size_t{1} << 16;
}

SharedTexts::SharedTexts(Encoding encoding) : m_encoding(encoding), m_entries(kEntries) {}

QString SharedTexts::decode(std::string_view bytes) const {
  const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return m_encoding == Encoding::Cp1251 ? decodeCp1251(view) : QString::fromUtf8(view);
}

QString SharedTexts::text(std::string_view bytes) {
  if (bytes.empty()) return {};
  // FNV-1a: cheap for the short texts of a cell, and spreads them well enough.
  std::uint32_t hash = 2166136261u;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  Entry& entry = m_entries[(hash ^ (hash >> 16)) & (kEntries - 1)];
  if (std::string_view(entry.bytes.constData(), static_cast<std::size_t>(entry.bytes.size())) != bytes) {
    entry.bytes = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    entry.text = decode(bytes);
  }
  return entry.text;
}

}  // namespace platform
