#include <gtest/gtest.h>

#include "platform/StringLibrary.h"
#include "support/CaseNames.h"

// The decoders' device number format in the shipped message libraries.
namespace {

class DecoderMessages : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(DecoderMessages, DeviceNumberFormatAgreesWithTheFixedDeviceTexts) {
  // One filter word finds the receivers of all three windows: "РПУ #<number>" here as well.
  const platform::StringLibrary library = platform::StringLibrary::load(
      QStringLiteral(JOURNAL_SOURCE_DIR "/data/messages/%1/30-decode.lng").arg(GetParam()));
  QString text;
  library.lookup(1268, 150, text);
  EXPECT_EQ(text, QStringLiteral("РПУ #%s"));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, DecoderMessages, ::testing::Values("rus", "eng"), testing_support::byText);
