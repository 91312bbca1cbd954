/*
 * Builds the report filter tables of the three system types as data. Each table holds source
 * filters, one zone filter and event filters, each pairing a check box name with SQL over
 * currentTable and parameters valued from FilterWords entries. sourceFilters and
 * commonEventFilters build the rows all tables share, differing only in the SQL passed in. with()
 * appends the rows one table alone has. reportFilterTable builds all three tables on its first
 * call and returns one by system type.
 */
#include "station/archive/ReportFilters.h"

namespace station {
namespace {

// FilterWords entries by role.
enum Word : int {
  // Values index FilterWords; entries 2, 4 and 18 are used by no filter here.
  kConsole = 0,
  kReceivers = 1,
  kTransmitters = 3,
  kArmed = 5,
  kDisarmed = 6,
  kAlarm = 7,
  kFire = 8,
  kPowerTrouble = 9,
  kTamper = 10,
  kJammed = 11,
  kNoLink = 12,
  kTrouble = 13,
  kPowerRestored = 14,
  kTamperRestored = 15,
  kJammingRestored = 16,
  kLinkRestored = 17,
  kAttention = 19,
  kMainSource = 20,
  kBackupSource = 21,
  kRestoral = 22,
  kUnit734 = 23,
  kByCode = 24,
  kSwitchedOn = 25,
  kIntoService = 26,
  kSwitchedOff = 27,
  kOutOfService = 28,
};

// The parameter takes the entry's word unchanged, so the column must match the whole word.
FilterParameter word(const char* name, int entry) { return {name, ValueRule::Word, entry}; }
FilterParameter prefix(const char* name, int entry) { return {name, ValueRule::WordPrefix, entry}; }
// Besides the word + "%", the value gets the number chosen in `combo`: RpuCmB item 3 with
// kReceivers gives the receivers' word + "%3", item 0 or none leaves only word + "%".
FilterParameter unitOf(const char* name, int entry, UnitCombo combo) {
  return {name, ValueRule::WordUnit, entry, nullptr, combo};
}

// The source boxes after the console box; the console's text differs between the windows.
std::vector<ReportFilter> sourceFilters(const char* consoleSql) {
  // Order matters: the source report runs the first checked box in this order, so Pult wins over
  // Rpu when both are checked.
  return {
      {"Pult", consoleSql, {word(":pult", kConsole)}},
      {"Rpu", "select * from currentTable where (EvSource like :rpu)", {unitOf(":rpu", kReceivers, UnitCombo::Rpu)}},
      {"Rpd", "select * from currentTable where (EvSource like :rpd)", {unitOf(":rpd", kTransmitters, UnitCombo::Rpd)}},
      {"Gsm", "select * from currentTable where (EvSource like :gsm)", {{":gsm", ValueRule::Literal, 0, "gsm%"}}},
      {"unit734", "select * from currentTable where (EvSource like :u734)", {prefix(":u734", kUnit734)}},
  };
}

// The name edit's text is wrapped in "%", so an empty name selects every row whose column is not
// null.
ReportFilter zoneFilter(const char* sql) { return {"ByZone", sql, {{":razd", ValueRule::NameContained}}}; }

// Shared by DisrepairGeneral and RecoverDisrepair, which bind different words to :disrepgen; both
// keep only sources beginning with the transmitters' word.
constexpr const char* kDisrepairSql =
    "select * from currentTable where (Event like :disrepgen) and (EvSource like :rpd) order by Code";

// The event boxes all three windows have, top to bottom; only the Зорган-Q window selects the
// restored-after-tamper rows with "distinct".
std::vector<ReportFilter> commonEventFilters(const char* recoverDamageSql) {
  // This order is the order of the groups in the event-type report, which runs the checked boxes
  // top to bottom.
  return {
      {"OnLine", "select * from currentTable where (Event like :online) order by Code", {prefix(":online", kArmed)}},
      {"OffLine",
       "select * from currentTable where (Event like :offline) order by Code",
       {prefix(":offline", kDisarmed)}},
      {"Alarm", "select * from currentTable where (Event like :alarm) order by Code", {prefix(":alarm", kAlarm)}},
      {"Fire", "select * from currentTable where (Event like :fire) order by Code", {prefix(":fire", kFire)}},
      {"DisrepairPower",
       "select * from currentTable where (EvDetail like :dispower) order by Code",
       {word(":dispower", kPowerTrouble)}},
      {"Damage",
       "select * from currentTable where (EvDetail like :damage) order by Code",
       {prefix(":damage", kTamper)}},
      {"RCBlock",
       "select * from currentTable where (EvDetail like :rcblock) order by Code",
       {prefix(":rcblock", kJammed)}},
      {"NoConnect",
       "select * from currentTable where (EvDetail like :noconn) order by Code",
       {prefix(":noconn", kNoLink)}},
      {"DisrepairGeneral", kDisrepairSql, {prefix(":disrepgen", kTrouble), prefix(":rpd", kTransmitters)}},
      {"RecoverPower",
       "select * from currentTable where (EvDetail like :recpower) order by Code",
       {prefix(":recpower", kPowerRestored)}},
      {"RecoverDamage", recoverDamageSql, {prefix(":recdmg", kTamperRestored)}},
      {"RecoverRC",
       "select * from currentTable where (EvDetail like :recrc) order by Code",
       {prefix(":recrc", kJammingRestored)}},
      {"RecoverConnect",
       "select * from currentTable where (EvDetail like :recconn) order by Code",
       {prefix(":recconn", kLinkRestored)}},
      {"RecoverDisrepair", kDisrepairSql, {prefix(":disrepgen", kRestoral), prefix(":rpd", kTransmitters)}},
  };
}

constexpr const char* kRecoverDamageSql = "select * from currentTable where (EvDetail like :recdmg) order by Code";
constexpr const char* kAttentionSql = "select * from currentTable where (Event like :atten) order by Code";

// `filters` is taken by value, so the caller's vector is not changed.
std::vector<ReportFilter> with(std::vector<ReportFilter> filters, const std::vector<ReportFilter>& more) {
  filters.insert(filters.end(), more.begin(), more.end());
  return filters;
}

ReportFilterTable qTable() {
  // Whole-text equality ignoring case on both columns; a word merely beginning the column does not
  // match.
  constexpr const char* power =
      "select * from currentTable where (Event = :event COLLATE FOLDCASE)"
      " and (EvDetail = :evdetail COLLATE FOLDCASE) order by Code";
  return {
      sourceFilters("select * from currentTable"
                    " where (EvRange = :pult COLLATE FOLDCASE) or (EvSource = :pult COLLATE FOLDCASE)"),
      zoneFilter("select * from currentTable where (EvRange like :razd)"),
      with(commonEventFilters("select distinct * from currentTable where (EvDetail like :recdmg) order by Code"),
           {
               {"Attention", kAttentionSql, {prefix(":atten", kAttention)}},
               {"MainPowerFaultChB", power, {word(":event", kTrouble), word(":evdetail", kMainSource)}},
               {"MainPowerRestChB", power, {word(":event", kRestoral), word(":evdetail", kMainSource)}},
               {"BackPowerFaultChB", power, {word(":event", kTrouble), word(":evdetail", kBackupSource)}},
               {"BackPowerRestChB", power, {word(":event", kRestoral), word(":evdetail", kBackupSource)}},
           }),
  };
}

ReportFilterTable nxTable() {
  constexpr const char* service =
      "select * from currentTable where (EvRange = :event COLLATE FOLDCASE)"
      " and (EvDetail = :evdetail COLLATE FOLDCASE) order by Code";
  return {
      sourceFilters("select * from currentTable where (EvRange = :pult COLLATE FOLDCASE)"),
      zoneFilter("select * from currentTable where (Event like :razd) or (EvRange like :razd)"),
      with(commonEventFilters(kRecoverDamageSql),
           {
               {"TookByCode",
                "select * from currentTable where (Event like :tbcode) order by Code",
                {prefix(":tbcode", kByCode)}},
               {"TurnOnServ", service, {word(":event", kSwitchedOn), word(":evdetail", kIntoService)}},
               {"TurnOffServ", service, {word(":event", kSwitchedOff), word(":evdetail", kOutOfService)}},
           }),
  };
}

ReportFilterTable nxmTable() {
  return {
      sourceFilters("select * from currentTable where (EvRange = :pult COLLATE FOLDCASE)"),
      zoneFilter("select * from currentTable where (EvRange like :razd)"),
      with(commonEventFilters(kRecoverDamageSql), {{"Attention", kAttentionSql, {prefix(":atten", kAttention)}}}),
  };
}

}  // namespace

const ReportFilterTable& reportFilterTable(SystemType type) {
  // Function-local statics: all three tables are built on the first call, whatever the type. Each
  // later call returns a reference to the same table, which lives until the program ends.
  static const ReportFilterTable q = qTable();
  static const ReportFilterTable nx = nxTable();
  static const ReportFilterTable nxm = nxmTable();
  return forSystemType(type, q, nx, nxm);
}

}  // namespace station
