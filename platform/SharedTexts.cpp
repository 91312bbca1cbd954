#include "platform/SharedTexts.h"

#include <algorithm>

#include "platform/Cp1251.h"

namespace platform {

namespace {
constexpr std::size_t kEntries = std::size_t{1} << 12;
}

SharedTexts::SharedTexts(Encoding encoding, int columns)
    : m_encoding(encoding),
      m_columns(std::max(columns, 1)),
      m_entries(kEntries * static_cast<std::size_t>(m_columns)),
      m_counts(static_cast<std::size_t>(m_columns)) {}

QString SharedTexts::decode(std::string_view bytes) const {
  const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return m_encoding == Encoding::Cp1251 ? decodeCp1251(view) : QString::fromUtf8(view);
}

QString SharedTexts::text(std::string_view bytes, int column) {
  if (bytes.empty()) return {};
  column = std::clamp(column, 0, m_columns - 1);
  Column& counts = m_counts[static_cast<std::size_t>(column)];
  if (!counts.kept) return decode(bytes);
  // Judged once the table could have filled: a column found again less than a quarter of the
  // time gains less from sharing than it costs.
  if (++counts.lookups == 4 * kEntries && counts.found < counts.lookups / 4) counts.kept = false;
  // FNV-1a: cheap for the short texts of a cell, and spreads them well enough.
  std::uint32_t hash = 2166136261u;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  const std::size_t table = static_cast<std::size_t>(column) * kEntries;
  Entry& entry = m_entries[table + ((hash ^ (hash >> 12)) & (kEntries - 1))];
  if (entry.hash != hash ||
      std::string_view(entry.bytes.constData(), static_cast<std::size_t>(entry.bytes.size())) != bytes) {
    entry.hash = hash;
    entry.bytes = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    entry.text = decode(bytes);
  } else {
    ++counts.found;
  }
  return entry.text;
}

}  // namespace platform
