#include "platform/SharedTexts.h"

#include "platform/Cp1251.h"

namespace platform {

QString SharedTexts::decode(std::string_view bytes) const {
  const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return m_encoding == Encoding::Cp1251 ? decodeCp1251(view) : QString::fromUtf8(view);
}

QString SharedTexts::text(std::string_view bytes) {
  if (bytes.empty()) return {};
  // A key over the caller's bytes for the look-up; a copy only when the text is new.
  const auto size = static_cast<qsizetype>(bytes.size());
  const auto found = m_texts.constFind(QByteArray::fromRawData(bytes.data(), size));
  if (found != m_texts.constEnd()) return *found;
  if (static_cast<std::size_t>(m_texts.size()) >= m_limit) return decode(bytes);
  return *m_texts.insert(QByteArray(bytes.data(), size), decode(bytes));
}

}  // namespace platform
