#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>
#include <vector>

namespace platform {

// Texts decoded once and shared: the cells of a journal or report grid come from small
// vocabularies (events, areas, sources, days), so equal bytes give one shared QString instead of
// a string per cell. A fixed table of recent texts, found by a hash of the bytes: a text whose
// place another took is simply decoded again, so memory stays the same however many rows pass.
class SharedTexts {
 public:
  enum class Encoding { Utf8, Cp1251 };
  explicit SharedTexts(Encoding encoding);

  // The text of the bytes; equal bytes give the same shared text while it keeps its place.
  QString text(std::string_view bytes);

 private:
  struct Entry {
    QByteArray bytes;
    QString text;
  };
  QString decode(std::string_view bytes) const;

  Encoding m_encoding;
  std::vector<Entry> m_entries;
};

}  // namespace platform
