#include "platform/Cp1251.h"

#include <array>
#include <unordered_map>

namespace platform {
namespace {

// Upper half of the code page, 0x80..0xBF; 0xC0..0xFF map linearly onto U+0410..U+044F. Byte
// 0x98 has no character of its own: it stands for the control character U+0098, as the system's
// own table for this code page has it, so that every byte read from a file is written back.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

char16_t toUnicode(unsigned char b) {
  if (b < 0x80) return b;
  if (b >= 0xC0) return static_cast<char16_t>(0x0410 + (b - 0xC0));
  return kHigh[b - 0x80];
}

const std::unordered_map<char16_t, char>& reverseTable() {
  static const auto table = [] {
    std::unordered_map<char16_t, char> t;
    for (int b = 0x80; b < 0xC0; ++b) t.emplace(kHigh[b - 0x80], static_cast<char>(b));
    return t;
  }();
  return table;
}

}  // namespace

QString decodeCp1251(QByteArrayView bytes) {
  QString out;
  out.resize(bytes.size());
  decodeCp1251(bytes, out.data());
  return out;
}

void decodeCp1251(QByteArrayView bytes, QChar* out) {
  for (qsizetype i = 0; i < bytes.size(); ++i) out[i] = QChar(toUnicode(static_cast<unsigned char>(bytes[i])));
}

QByteArray encodeCp1251(QStringView text) {
  QByteArray out;
  out.reserve(text.size());
  const auto& reverse = reverseTable();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x80) {
      out.append(static_cast<char>(c));
    } else if (c >= 0x0410 && c <= 0x044F) {
      out.append(static_cast<char>(0xC0 + (c - 0x0410)));
    } else if (auto it = reverse.find(c); it != reverse.end()) {
      out.append(it->second);
    } else {
      // A surrogate pair is one character and gives one '?'.
      if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
      out.append('?');
    }
  }
  return out;
}

}  // namespace platform
