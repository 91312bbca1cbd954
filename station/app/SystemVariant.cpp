/*
 * Holds the three window variants as function-local statics, built once on the first call to of().
 * Each variant lists its values in the order the SystemVariant fields are declared. Every
 * variant's event boxes are the common fourteen followed by its own extras. of() hands back a
 * reference to one of the three, picked through forSystemType by the requested type.
 */
#include "station/app/SystemVariant.h"

namespace station {
namespace {

using Boxes = std::vector<std::pair<QString, QString>>;

// The event boxes all three windows share, top to bottom.
Boxes commonEventBoxes() {
  // The order here is the order the boxes appear on the filter page. The first string of each pair
  // becomes the component name that reportCriteria reports for a checked box.
  return {
      {"OnLine", "взятие"},
      {"OffLine", "снятие"},
      {"Alarm", "тревога"},
      {"Fire", "пожар"},
      {"DisrepairPower", "неисправность питания"},
      {"Damage", "вскрытие "},
      {"RCBlock", "блокировка РК"},
      {"NoConnect", "нет связи"},
      {"DisrepairGeneral", "неисправность общая (для РПД)"},
      {"RecoverPower", "восстановление питания"},
      {"RecoverDamage", "восстановление вскрытия"},
      {"RecoverRC", "восстановление РК"},
      {"RecoverConnect", "восстановление связи"},
      {"RecoverDisrepair", "восстан. неисправн. (для РПД)"},
  };
}

// boxes is taken by value and returned with the extras appended after it, so the common boxes
// always come first.
Boxes with(Boxes boxes, const Boxes& extra) {
  boxes.insert(boxes.end(), extra.begin(), extra.end());
  return boxes;
}

const QString kAttention = QStringLiteral("внимание!");

}  // namespace

const SystemVariant& SystemVariant::of(SystemType type) {
  // Q: no COM links, and the USB box is disabled. Button2 is the export button in the file group.
  // The variant has no Button3, 192 RPD units and five extra event boxes. The window is not
  // centred, and its modes switch the group boxes.
  static const SystemVariant q{SystemType::Q,
                               "MainFormQ",
                               false,
                               false,
                               "Экспорт в Excel",
                               true,
                               false,
                               false,
                               "события по разделам",
                               "по разделам:",
                               "PartName",
                               "Введите название раздела",
                               192,
                               with(commonEventBoxes(), {{"Attention", kAttention},
                                                         {"MainPowerFaultChB", "неисправность основного ИП"},
                                                         {"MainPowerRestChB", "восстановление основного ИП"},
                                                         {"BackPowerFaultChB", "неисправность резервного ИП"},
                                                         {"BackPowerRestChB", "восстановление резервного ИП"}}),
                               false,
                               true};
  // NX: COM links and an enabled USB box, with Button2 hidden for debugging and a Button3. Names
  // are object names of up to twelve characters. There are 96 RPD units. The window is centred,
  // and its modes switch the group boxes.
  static const SystemVariant nx{SystemType::NX,
                                "MainFormNX",
                                true,
                                true,
                                "Показать отладочную инфу",
                                false,
                                false,
                                true,
                                "события по объектам",
                                "по объектам:",
                                "ObjName",
                                "Введите название объекта",
                                96,
                                with(commonEventBoxes(), {{"TookByCode", "принял по коду"},
                                                          {"TurnOnServ", "включен в обслуживание"},
                                                          {"TurnOffServ", "выключен из обслуживания"}}),
                                true,
                                true};
  // NXM: like NX in its links and Button3, but F5 toggles Button2, the window has 192 RPD units
  // and is not centred. Its modes switch only the controls inside the groups, through
  // withFixedGroups.
  static const SystemVariant nxm{SystemType::NXM,
                                 "MainForm",
                                 true,
                                 true,
                                 "Button2",
                                 false,
                                 true,
                                 true,
                                 "события по разделам",
                                 "по разделам:",
                                 "PartName",
                                 "Введите название раздела",
                                 192,
                                 with(commonEventBoxes(), {{"Attention", kAttention}}),
                                 false,
                                 false};
  // The three statics live for the whole program, so the returned reference stays valid after of()
  // returns.
  return forSystemType(type, q, nx, nxm);
}

}  // namespace station
