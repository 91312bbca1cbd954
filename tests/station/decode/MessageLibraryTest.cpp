#include <gtest/gtest.h>


#include "platform/StringLibrary.h"
#include "support/CaseNames.h"

// The decoders' texts in the shipped message libraries: every entry they read, the formats with
// exactly the placeholder they are filled with, and plain texts without any.
namespace {

std::vector<int> decoderEntries() {
  std::vector<int> entries{100, 315};
  for (int k = 263; k <= 300; ++k) entries.push_back(k);
  for (int k = 355; k <= 361; ++k) entries.push_back(k);
  return entries;
}

QString placeholderOf(int entry) {
  switch (entry) {
    case 268:
    case 285: return QStringLiteral("%s");
    case 287:
    case 292:
    case 293: return QStringLiteral("%d");
    default: return {};
  }
}

class DecoderMessages : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(DecoderMessages, EveryEntryWithItsPlaceholders) {
  const QString path = QStringLiteral(JOURNAL_SOURCE_DIR "/data/messages/%1/30-decode.lng").arg(GetParam());
  const platform::StringLibrary library = platform::StringLibrary::load(path);
  ASSERT_TRUE(library.isLoaded()) << path.toStdString();
  EXPECT_EQ(library.size(), static_cast<int>(decoderEntries().size()));
  for (const int entry : decoderEntries()) {
    SCOPED_TRACE(testing::Message() << "entry " << entry);
    QString text;
    ASSERT_GT(library.lookup(1000 + entry, 150, text), 0);
    EXPECT_LE(text.size(), 149);
    EXPECT_FALSE(text.contains(QChar(0xFFFD)));
    const QString placeholder = placeholderOf(entry);
    EXPECT_EQ(text.count(u'%'), placeholder.isEmpty() ? 0 : 1) << text.toStdString();
    EXPECT_TRUE(placeholder.isEmpty() || text.contains(placeholder)) << text.toStdString();
  }
}

TEST_P(DecoderMessages, DeviceNumberFormatAgreesWithTheFixedDeviceTexts) {
  // One filter word finds the receivers of all three windows: "РПУ #<number>" here as well.
  const platform::StringLibrary library = platform::StringLibrary::load(
      QStringLiteral(JOURNAL_SOURCE_DIR "/data/messages/%1/30-decode.lng").arg(GetParam()));
  QString text;
  library.lookup(1268, 150, text);
  EXPECT_EQ(text, QStringLiteral("РПУ #%s"));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, DecoderMessages, ::testing::Values("rus", "eng"), testing_support::byText);
