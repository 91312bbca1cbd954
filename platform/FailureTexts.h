#pragma once

#include <QString>
#include <array>
#include <vector>

#include "platform/SafeFormat.h"

// The programs' own words for a failure whose facts come from elsewhere: a failure result keeps
// the file, the device and the system's reason, and its text is made here, in the words in force.
// The system's reason is put in as the system gives it. The formats are filled by safeFormat,
// "%s" a text and "%d" a number in the order the comment of each entry gives, never by printf: a
// program may take them from its language libraries.
namespace platform {

// The station's message library holds failure i as its entry 900 + i: a new failure goes last,
// and kFailureCount follows it.
enum class Failure {
  FileNotRead,     // "%s" the file, "%s" the system's reason
  FileNotWritten,  // "%s" the file, "%s" the system's reason
  NotAReportFile,  // "%s" the file, "%s" why (one of the three below)
  ReportFileTooLarge,
  ReportFileEmpty,
  ReportCountLine,     // "%d" the largest count, "%s" the first line
  WorkbookNotCreated,  // "%s" the folder, "%s" the system's reason
  WorkbookNotWritten,  // "%s" the workbook, "%s" the reason
  ArchiveUnusable,     // "%s" the database file, "%s" the engine's reason
  NotADate,            // "%s" the text
  NotAnInteger,        // "%s" the text
  UnknownError,
  DeviceReadPipeClosed,
  DeviceWritePipeClosed,
  DeviceFrameShort,  // "%d" the bytes taken, "%d" the bytes of the frame
  DeviceNotOpened,   // "%s" the device node, "%s" the system's reason
  UsbStart,          // the step that failed, put before the device and the library's reason
  UsbDeviceOpen,
  UsbEndpoints,
  UsbClaim,
  UsbRead,
  UsbWrite,
  UsbWrongDirection,   // "%s" the device node
  DeviceUdevRule,      // the rule that gives the journal storage device to its users
  AdapterUdevRule,     // the same for the USB-serial adapter
  HintNoNode,          // "%s" the rule
  HintNoRule,          // "%s" the rule
  HintNotInGroup,      // "%s" the group, "%s" the group again
  HintRefusedInGroup,  // "%s" the group
  SerialPortRefused,   // "%s" the device, "%s" why (the system's reason or one of the three below)
  SerialPortBusy,
  SerialNotALine,
  SerialNotRaw,
  SerialBaudRate,  // "%d" the speed
  SerialHungUp,
  AdapterNotFound,   // "%d" the adapter's index
  AdapterNotOpened,  // "%s" the adapter's node, "%s" the library's reason
  AdapterNoLibrary,
  AdapterNotOpen,
  HelpFileMissing,   // "%s" the file
  SerialFlagKept,    // "%s" the flag the driver kept
  SerialFlagNotSet,  // "%s" the flag the driver did not set
  SerialSizeKept,    // "%s" the character size kept, "%s" the size asked for
  ArchiveDamaged,    // "%s" the database file, "%s" the engine's reason
  ReportNotMade,     // "%s" why the working table could not take the journal
  SettingsNotRead,   // "%s" the settings file, "%s" the system's reason
  SettingsDamaged,   // "%s" the settings file
  SettingsDefaultsHold,
  FolderRefusedFile,  // "%s" the file, "%s" its folder, "%s" the system's reason
  FileRefused,        // "%s" the file, "%s" why (FileIsFifo, FileIsDevice, FileIsSocket, FileHeldElsewhere,
                      // FileChangedMeanwhile)
  FileIsFifo,
  FileIsDevice,
  FileIsSocket,
  FileHeldElsewhere,
  FileChangedMeanwhile,
  ProgramNotStarted,  // "%s" the program, "%s" its folder, "%s" the system's reason
};
inline constexpr int kFailureCount = static_cast<int>(Failure::ProgramNotStarted) + 1;

using FailureFormats = std::array<QString, kFailureCount>;

// The Russian formats: in force from the start, as JournalDesk speaks Russian only and the
// station's windows are designed in Russian.
const FailureFormats& russianFailureFormats();

// Puts these formats in force in place of those before; an empty one is taken from the Russian
// formats, so that a library without the entry still names the facts. Meant for once at start,
// yet safe while other threads make failure texts.
void useFailureFormats(const FailureFormats& formats);

// The failure's text in the words in force.
QString failureText(Failure failure, const std::vector<FormatArg>& args = {});

// The system's words for an errno value, as every box of both programs puts them in: in the
// program's language where the toolkit's translation in force has them, else the system's own.
QString systemReason(int error);

}  // namespace platform
