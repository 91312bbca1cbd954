#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// Texts decoded once and shared: the cells of a journal or report grid come from small
// vocabularies (events, areas, sources, days), so equal bytes give one shared QString instead of
// a string per cell. A fixed table of recent texts, found by a hash of the bytes: a text whose
// place another took is simply decoded again, so memory stays the same however many rows pass.
// Each column has a table of its own, small enough to stay in the processor's cache, so that a
// column of all different texts (times) does not push out the vocabulary of another; a column
// whose texts are seldom found again is no longer kept at all.
class SharedTexts {
 public:
  enum class Encoding { Utf8, Cp1251 };
  explicit SharedTexts(Encoding encoding, int columns = 1);

  // The text of the bytes; equal bytes of a column give the same shared text while it keeps its
  // place.
  QString text(std::string_view bytes, int column = 0);

 private:
  struct Entry {
    std::uint32_t hash = 0;
    QByteArray bytes;
    QString text;
  };
  QString decode(std::string_view bytes) const;

  struct Column {
    std::uint32_t lookups = 0;
    std::uint32_t found = 0;
    bool kept = true;
  };

  Encoding m_encoding;
  int m_columns;
  std::vector<Entry> m_entries;
  std::vector<Column> m_counts;
};

}  // namespace platform
