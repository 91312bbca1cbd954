/*
 * Holds the case table of the Зорган-Q journal decoder and the Q entry point, which runs the
 * shared decoder frame with that table. The table maps an outer code to its numbered cases, and
 * each case gives four cells built from message entries, fixed texts or record fields. The NXM
 * table is built from this one by withChanges, so an edit here also reaches NXM unless NXM
 * replaces or removes that case.
 */
#include "station/decode/DecoderFrame.h"

namespace station {
namespace cases {

const CaseTable& qCaseTable() {
  // The power-source texts are fixed texts, not message entries; they appear only in cases 56 and
  // 66 of codes 0x33 and 0x13, which the NXM table removes.
  constexpr Cell backupSource = fixed(u"Резервного ИП");
  constexpr Cell mainSource = fixed(u"Основного ИП");
  constexpr Cell violation = fixed(u"Нарушение");
  // byUser formats the fixed text with the record's device number, and keyText formats message
  // entry 285 with the key byte; NXM replaces the byUser user events with a cell chosen by key
  // kind.
  constexpr Cell byUser = fixedIntFormat(u"пользователем %d", Field::DeviceNumber);
  constexpr Cell keyText = textFormat(285, Field::KeyByte);

  // Built once, on the first call, and shared by every later call, including the NXM table's
  // construction, which starts from it. It is keyed first by code, then by case number; codes
  // 0x31, 0x14 and 0x34 carry only a few cases.
  static const CaseTable table = {
      {0x33,
       {
           {0, entry(265), entry(266), entry(270), entry(264)},
           {1, entry(265), entry(266), entry(267), entry(264)},
           {2, entry(265), entry(266), entry(267), entry(269)},
           {8, entry(263), entry(264), nothing, nothing},
           {17, entry(265), entry(266), entry(266), entry(271)},
           {55, entry(265), entry(266), entry(267), device},
           {56, entry(265), section, backupSource, unit},
           {65, entry(265), entry(266), entry(270), device},
           {66, entry(265), section, mainSource, unit},
           {67, entry(265), entry(266), entry(273), device},
           {68, entry(265), entry(266), entry(272), device},
           {83, entry(265), entry(266), entry(273), device},
           {112, entry(265), entry(266), entry(265), keyText},
           {128, entry(265), section, entry(265), unit},
           {129, entry(265), section, entry(274), unit},
           {130, entry(265), entry(266), entry(274), device},
           {131, entry(265), section, entry(270), unit},
           {132, entry(265), section, entry(267), unit},
       }},
      {0x31,
       {
           {67, entry(265), entry(266), entry(274), device},
       }},
      {0x13,
       {
           {0, entry(357), entry(266), entry(360), entry(264)},
           {1, entry(357), entry(266), entry(358), entry(264)},
           {2, entry(357), entry(266), entry(358), entry(269)},
           {17, entry(357), entry(266), entry(360), entry(271)},
           {55, entry(357), entry(266), entry(358), device},
           {56, entry(357), section, backupSource, unit},
           {65, entry(357), entry(266), entry(360), device},
           {66, entry(357), section, mainSource, unit},
           {67, entry(357), entry(266), entry(282), device},
           {68, entry(357), entry(266), entry(281), device},
           {83, entry(357), entry(266), subCodeDetail(276), device},
           {112, entry(357), entry(266), entry(357), keyText},
           {128, entry(357), section, entry(357), unit},
           {129, entry(357), section, entry(359), unit},
           {130, entry(357), entry(266), entry(359), device},
           {131, entry(357), section, entry(284), unit},
           {132, entry(357), section, entry(358), unit},
       }},
      {0x11,
       {
           {16, entry(286), section, entry(286), sectionEventSource},
           {24, entry(100), section, entry(100), sectionEventSource},
           {48, entry(283), section, entry(283), sectionEventSource},
           {55, entry(283), entry(266), entry(284), entry(264)},
           {67, entry(283), entry(266), entry(359), device},
           {69, entry(283), entry(266), entry(284), device},
           {71, entry(283), entry(266), entry(281), device},
           {84, violation, section, violation, sectionEventSource},
       }},
      {0x14,
       {
           {2, entry(290), section, byUser, keyHolder},
       }},
      {0x34,
       {
           {2, entry(295), section, byUser, keyHolder},
           {3, entry(315), section, entry(298), nothing},
           {86, entry(297), section, intFormat(292, Field::DeviceNumber), nothing},
       }},
  };
  return table;
}

}  // namespace cases

// Only the Q entry point passes window steps to the frame; the NXM one passes an empty set.
std::vector<EventRow> DecodeJournalQ(std::vector<std::uint8_t>& tmpListB, const DownloadTables& tables,
                                     const MessageTexts& texts, const DateTimeSeparators& separators,
                                     const QWindowSteps& steps) {
  return cases::runDecoderFrame(cases::qCaseTable(), tmpListB, tables, texts, separators, steps);
}

}  // namespace station
