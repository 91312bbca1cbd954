#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <string_view>

namespace platform {

// Texts decoded once and shared: the cells of a journal or report grid come from small
// vocabularies (events, areas, sources, days), so equal bytes give one shared QString instead of
// a string per cell. Holds at most `limit` distinct texts; past that a text is decoded on its own.
class SharedTexts {
 public:
  enum class Encoding { Utf8, Cp1251 };
  explicit SharedTexts(Encoding encoding, std::size_t limit = 1 << 18) : m_encoding(encoding), m_limit(limit) {}

  // The text of the bytes; equal bytes give the same shared text.
  QString text(std::string_view bytes);

 private:
  QString decode(std::string_view bytes) const;

  Encoding m_encoding;
  std::size_t m_limit;
  QHash<QByteArray, QString> m_texts;
};

}  // namespace platform
