/*
 * Holds the case table of the NX decoder and its entry point, which runs the shared frame with
 * that table and no window steps. Classes are tested in the order listed, and within a class the
 * first case that takes a record wins. Cells used in many cases are built once as named constants.
 */
#include "station/decode/DecoderFrame.h"

namespace station {
namespace cases {

// The Зорган-НХ window reads no section names or registered devices: it shows numbers through
// message formats instead.
const CaseTable& nxCaseTable() {
  // Format 268 filled with the decimal device number.
  constexpr Cell deviceNumber = textFormat(268, Field::DeviceNumber);
  constexpr Cell number = intFormat(287, Field::Number16);
  // Entry 356 when Number16 is 0; otherwise format 287 filled with Number16.
  constexpr Cell area = numberArea(356, 287);
  // The unit text (entry 296 and the decimal source number), followed by entry 356.
  constexpr Cell unitAndCommon = unitThen(356);
  // Entry 288 when the key byte is 0; otherwise the set-bit numbers, so key 0x06 gives "23".
  constexpr Cell loops = entryOrKeyBits(288);

  // A function-local static is built once on the first call, and the returned reference stays
  // valid for the program's lifetime. In class 0x11, codes 67 and 71 each have a NumberZero and a
  // NumberNotZero case, so exactly one of them takes any record with those codes. Class 0x31 lists
  // only code 67, so its other codes show only number, date and time.
  static const CaseTable table = {
      {0x33,
       {
           {0, entry(265), entry(266), entry(270), entry(264)},
           {1, entry(265), entry(266), entry(267), entry(264)},
           {2, entry(265), entry(266), entry(267), entry(269)},
           {8, entry(263), entry(264), nothing, nothing},
           {17, entry(265), entry(266), entry(266), entry(271)},
           {55, entry(265), entry(266), entry(267), deviceNumber},
           {65, entry(265), entry(266), entry(270), deviceNumber},
           {67, entry(265), entry(266), entry(273), nothing},
           {68, entry(265), entry(266), entry(272), deviceNumber},
           {80, entry(265), entry(266), entry(274), deviceNumber},
           {112, entry(265), area, entry(296), keyBits},
           {129, entry(265), number, entryByKey(274, 275), unit},
           {131, entry(265), number, entry(355), unit},
           {132, entry(265), number, entry(267), unit},
       }},
      {0x31,
       {
           {67, entry(265), entry(266), entry(274), nothing},
       }},
      {0x13,
       {
           {0, entry(357), entry(266), entry(360), entry(264)},
           {1, entry(357), entry(266), entry(358), entry(264)},
           {2, entry(357), entry(266), entry(358), entry(269)},
           {17, entry(357), entry(266), entry(360), entry(271)},
           {55, entry(357), entry(266), entry(358), deviceNumber},
           {65, entry(357), entry(266), entry(360), deviceNumber},
           {67, entry(357), entry(266), entry(282), nothing},
           {68, entry(357), entry(266), entry(281), deviceNumber},
           {80, entry(357), entry(266), entry(359), deviceNumber},
           {83, entry(357), entry(266), subCodeDetail(276), nothing},
           {112, entry(357), area, unit, keyBits},
           {128, entry(357), nothing, entry(357), unit},
           {129, entry(357), number, entryByKey(359, 280), unit},
           {131, entry(357), number, entry(284), unit},
           {132, entry(357), number, entry(358), unit},
       }},
      {0x11,
       {
           {16, entry(286), area, unitAndCommon, loops},
           {24, entry(100), nothing, entry(100), sectionEventSource},
           {48, entry(283), area, unitAndCommon, loops},
           {55, entry(283), entry(266), entry(284), entry(264)},
           {67, entry(283), entry(266), entry(359), deviceNumber, When::NumberZero},
           {67, entry(283), number, entry(280), unit, When::NumberNotZero},
           {68, entry(283), textFormat(268, Field::Number16), entry(284), unit},
           {69, entry(283), entry(266), entry(284), deviceNumber},
           {71, entry(283), entry(266), entry(281), deviceNumber, When::NumberZero},
           {71, entry(283), textFormat(268, Field::Number16), entry(359), unit, When::NumberNotZero},
           {84, entry(289), nothing, entry(289), sectionEventSource},
       }},
      {0x14,
       {
           {2, entry(290), number, unitAndCommon, keyBits},
           {6, entry(291), keyNumberByKind(292, 293), entry(294), numberPlusOne},
       }},
      {0x34,
       {
           {2, entry(295), number, unitAndCommon, keyBits},
           {3, entry(315), number, unitAndCommon, keyBits},
           {86, entry(297), nothing, intFormat(292, Field::DeviceNumber), nothing},
       }},
      {0x15,
       {
           {112, number, entry(299), entry(300), nothing},
       }},
      {0x35,
       {
           {112, number, entry(263), entry(361), nothing},
       }},
  };
  // Callers get the shared table by reference; a variant must be made by passing a copy to
  // withChanges.
  return table;
}

}  // namespace cases

std::vector<EventRow> DecodeJournalNX(std::vector<std::uint8_t>& tmpListB, const DownloadTables& tables,
                                      const MessageTexts& texts, const DateTimeSeparators& separators) {
  // Passing empty steps means no trace line and no pending-message runs while the NX journal is
  // decoded.
  return cases::runDecoderFrame(cases::nxCaseTable(), tmpListB, tables, texts, separators, {});
}

}  // namespace station
