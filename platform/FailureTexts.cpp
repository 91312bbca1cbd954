/*
 * Holds the failure formats in force and turns a failure and its facts into text. A constant
 * Russian table, checked at compile time to hold one entry per Failure in enum order, is converted
 * to QStrings once and seeds the table in force on first use. useFailureFormats overwrites that
 * table, and failureText copies one format out under the same mutex and fills it outside the lock.
 * Both tables are function-local statics built on first call.
 */
#include "platform/FailureTexts.h"

#include <mutex>

namespace platform {

namespace {

using F = Failure;

// The failure field is read only by the compile-time check of positions below; russianTable uses
// the text alone.
struct Entry {
  Failure failure;
  const char* text;
};

// In the order of Failure; the station's Russian message library holds the same texts.
constexpr Entry kRussian[] = {
    {F::FileNotRead, "Не удаётся открыть файл \"%s\". %s"},
    {F::FileNotWritten, "Не удаётся создать файл \"%s\". %s"},
    {F::NotAReportFile, "Файл \"%s\" не является файлом отчёта: %s."},
    {F::ReportFileTooLarge, "он слишком велик"},
    {F::ReportFileEmpty, "он пуст"},
    {F::ReportCountLine, "его первая строка должна быть числом строк (от 0 до %d), а в ней \"%s\""},
    {F::WorkbookNotCreated, "Не удаётся создать книгу в папке \"%s\". %s"},
    {F::WorkbookNotWritten, "Не удаётся записать книгу \"%s\". %s"},
    {F::ArchiveUnusable, "Базу архива %s невозможно использовать: %s."},
    {F::NotADate, "'%s' не является датой"},
    {F::NotAnInteger, "'%s' не является целым числом"},
    {F::UnknownError, "Неизвестная ошибка"},
    {F::DeviceReadPipeClosed, "Канал чтения накопителя журнала не открыт."},
    {F::DeviceWritePipeClosed, "Канал записи накопителя журнала не открыт."},
    {F::DeviceFrameShort, "Накопитель журнала принял %d из %d байт кадра."},
    {F::DeviceNotOpened, "Не удаётся открыть %s: %s."},
    {F::UsbStart, "Запуск библиотеки USB"},
    {F::UsbDeviceOpen, "Открытие устройства USB"},
    {F::UsbEndpoints, "Поиск конечных точек USB"},
    {F::UsbClaim, "Захват интерфейса 0 устройства USB"},
    {F::UsbRead, "Чтение по USB"},
    {F::UsbWrite, "Запись по USB"},
    {F::UsbWrongDirection, "%s: передача не в том направлении."},
    {F::DeviceUdevRule, "правило udev накопителя журнала"},
    {F::AdapterUdevRule, "правило udev преобразователя USB-COM"},
    {F::HintNoNode,
     "Либо пользователь ещё не в группе устройства (после добавления войдите в систему заново), либо не "
     "установлено %s (см. packaging/udev/README.md)."},
    {F::HintNoRule, "Не установлено %s, или оно не подходит к этому устройству (см. packaging/udev/README.md)."},
    {F::HintNotInGroup,
     "Устройство принадлежит группе \"%s\", а этот сеанс не в ней: добавьте пользователя в группу (sudo "
     "usermod -aG %s USER) и войдите заново."},
    {F::HintRefusedInGroup, "Устройство принадлежит группе \"%s\" этого пользователя, но система отказала в доступе."},
    {F::SerialPortRefused, "COM-порт %s недоступен: %s."},
    {F::SerialPortBusy, "он занят другой программой"},
    {F::SerialNotALine, "это не последовательная линия"},
    {F::SerialNotRaw, "линия не приняла настройку 8N1 без обработки"},
    {F::SerialBaudRate, "скорость %d бод не поддерживается"},
    {F::SerialHungUp, "Линия COM-порта разорвана."},
    {F::AdapterNotFound, "Преобразователь USB-COM не найден (номер %d)."},
    {F::AdapterNotOpened, "Не удаётся открыть преобразователь USB-COM %s: %s."},
    {F::AdapterNoLibrary, "не удалось запустить libftdi"},
    {F::AdapterNotOpen, "преобразователь не открыт"},
    {F::HelpFileMissing, "Файл справки \"%s\" не найден."},
    {F::SerialFlagKept, "драйвер оставил %s"},
    {F::SerialFlagNotSet, "драйвер не установил %s"},
    {F::SerialSizeKept, "драйвер оставил %s вместо %s"},
    {F::ArchiveDamaged,
     "База данных архива %s повреждена: %s. В неё ничего не записывается; её нужно восстановить из копии."},
    {F::ReportNotMade,
     "Отчет не создан: журнал на экране не удалось записать в рабочую таблицу базы данных архива. %s"},
    {F::SettingsNotRead, "Не удалось прочитать файл настроек \"%s\": %s."},
    {F::SettingsDamaged, "Файл настроек \"%s\" поврежден: его первые две строки должны быть целыми числами."},
    {F::SettingsDefaultsHold,
     "До нажатия \"OK\" в окне настроек программа работает с настройками по умолчанию, а файл остается без "
     "изменений."},
    {F::FolderRefusedFile, "Не удаётся создать файл \"%s\": папка \"%s\" не принимает новых файлов. %s"},
    {F::FileRefused, "Файл \"%s\" не записан: %s."},
    {F::FileIsFifo, "это именованный канал, а не обычный файл"},
    {F::FileIsDevice, "это устройство, а не обычный файл"},
    {F::FileIsSocket, "это сокет, а не обычный файл"},
    {F::FileHeldElsewhere, "его держит другая программа; закройте её и сохраните снова"},
    {F::FileChangedMeanwhile, "другая программа изменила его во время сохранения; сохраните снова"},
    {F::ProgramNotStarted, "Не удаётся запустить программу \"%s\" из папки \"%s\". %s"},
};

// True only when entry i names failure i and the count equals kFailureCount; dropping failure 3's
// entry puts failure 4 at index 3 and stops the build.
constexpr bool inFailureOrder() {
  for (std::size_t i = 0; i < std::size(kRussian); ++i) {
    if (static_cast<std::size_t>(kRussian[i].failure) != i) return false;
  }
  return std::size(kRussian) == kFailureCount;
}
static_assert(inFailureOrder(), "one Russian format for each failure, in the order of Failure");

// Decodes each literal as UTF-8 into the slot of the same index, which the check above makes the
// failure's own.
FailureFormats russianTable() {
  FailureFormats formats;
  for (std::size_t i = 0; i < std::size(kRussian); ++i) formats[i] = QString::fromUtf8(kRussian[i].text);
  return formats;
}

// One mutex guards every read and write of the table in force; a function-local static is
// constructed once even when threads reach it together.
std::mutex& inForceMutex() {
  static std::mutex mutex;
  return mutex;
}

// Starts as a copy of the Russian formats on its first call; callers hold the mutex around each
// use.
FailureFormats& inForce() {
  static FailureFormats formats = russianFailureFormats();
  return formats;
}

}  // namespace

// Built once and never changed, so it is read without the lock.
const FailureFormats& russianFailureFormats() {
  static const FailureFormats formats = russianTable();
  return formats;
}

void useFailureFormats(const FailureFormats& formats) {
  const FailureFormats& russian = russianFailureFormats();
  std::lock_guard lock(inForceMutex());
  // The lock is held for the whole loop, so a reader sees the table wholly before or wholly after
  // the change; an empty entry 5 gets the Russian format 5.
  for (std::size_t i = 0; i < formats.size(); ++i) inForce()[i] = formats[i].isEmpty() ? russian[i] : formats[i];
}

QString failureText(Failure failure, const std::vector<FormatArg>& args) {
  QString format;
  {
    // Only the copy is made under the lock; safeFormat runs after it is released, so formatting
    // holds no other thread up.
    std::lock_guard lock(inForceMutex());
    format = inForce()[static_cast<std::size_t>(failure)];
  }
  return safeFormat(format, args);
}

// The errno value is passed to Qt's qt_error_string as it stands.
QString systemReason(int error) { return qt_error_string(error); }

}  // namespace platform
