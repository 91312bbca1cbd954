/*
 * Runs the NXM decoder over fixture journals. Its listed cases are the Q table with the
 * power-source codes removed and three entries replaced. Separate tests cover those removed codes,
 * the two-step violation source, the user detail chosen by key byte, and unknown classes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "DecoderFixture.h"

using namespace decode_test;

namespace {

std::vector<station::EventRow> decodeNXM(std::vector<std::uint8_t>& items) {
  return station::DecodeJournalNXM(items, fixtureTables(), stubTexts(), dotAndColon());
}

// The Зорган-Q cases with the Зорган-НХ-М differences: the power-source codes are not listed,
// the violation has its own entry, and user events show the key kind in the detail, no source.
std::vector<ExpectedCase> nxmListedCases() {
  std::vector<ExpectedCase> cases = qListedCases();
  // Codes 56 and 66 of classes 0x33 and 0x13 are dropped; PowerSourceCodesAreNotListed expects
  // them to give number, date and time only.
  std::erase_if(cases, [](const ExpectedCase& c) {
    return (c.recordClass == 0x33 || c.recordClass == 0x13) && (c.code == 56 || c.code == 66);
  });
  for (ExpectedCase& c : cases) {
    // Violation entry: event #289, with source "#2965", that is #296 followed by the default
    // source byte 5, because the key byte is 0.
    if (c.recordClass == 0x11 && c.code == 84) c = {0x11, 84, 0, 0, 0, "#289", "раздел2", "#289", "#2965"};
    // User events put the device byte, 3 by default, into the detail format and leave the source
    // empty.
    if (c.recordClass == 0x14 && c.code == 2) c = {0x14, 2, 0x1F, 0, 0, "#290", "раздел2", "#292 3", ""};
    if (c.recordClass == 0x34 && c.code == 2) c = {0x34, 2, 0x20, 0, 0, "#295", "раздел2", "#293 3", ""};
  }
  return cases;
}

}  // namespace

TEST(DecodeJournalNXM, EveryListedCase) { expectCases(nxmListedCases(), decodeNXM); }

TEST(DecodeJournalNXM, PowerSourceCodesAreNotListed) {
  expectNotListed({{0x33, 56}, {0x33, 66}, {0x13, 56}, {0x13, 66}}, decodeNXM);
}

TEST(DecodeJournalNXM, ViolationSourceTakesTwoStepsOnKeyAndSourceBytes) { expectTwoStepSource(0x11, 84, decodeNXM); }

TEST(DecodeJournalNXM, UserDetailByKeyKindAndNoSource) {
  struct Kind {
    std::uint8_t key;
    const char* detail;
  };
  // For both user classes, keys 0x00 and 0x1F give #292 with device 7, keys 0x20 and 0x3F give
  // #293, and keys 0x40 and 0xE0 leave the detail empty.
  for (const std::uint8_t recordClass : {0x14, 0x34}) {
    for (const Kind& k : {Kind{0x00, "#292 7"}, Kind{0x1F, "#292 7"}, Kind{0x20, "#293 7"}, Kind{0x3F, "#293 7"},
                          Kind{0x40, ""}, Kind{0xE0, ""}}) {
      std::vector<std::uint8_t> items = journalOf({Record(recordClass, 2).device(7).key(k.key)});
      const auto row = decodeNXM(items).at(0);
      SCOPED_TRACE(testing::Message() << "class 0x" << std::hex << int{recordClass} << " key 0x" << int{k.key});
      EXPECT_EQ(row[station::ColumnEvent], recordClass == 0x14 ? QStringLiteral("#290") : QStringLiteral("#295"));
      EXPECT_EQ(row[station::ColumnDetail], QString::fromUtf8(k.detail));
      EXPECT_EQ(row[station::ColumnSource], QString());
    }
  }
}

TEST(DecodeJournalNXM, UnknownClassWritesOnlyTheNumber) {
  // Class 0x15, which the NX decoder knows, is unknown here.
  expectNumberOnly({{0x15, 112}, {0x35, 112}, {0xFF, 0}}, decodeNXM);
}
