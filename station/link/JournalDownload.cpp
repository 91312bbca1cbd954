/*
 * Runs the journal download for one system type. A click either starts the external reader or,
 * under a busy flag, opens the USB device, opens a session, reads the table directory, and then
 * reads and parses each table the variant lists, in that order. Every table is read block by block
 * into one buffer that is cleared before each table, so after the loop the buffer holds the last
 * table read, and that table is decoded as the journal. Each failure path resets the progress bar,
 * and a success enables saving to the archive.
 */
#include "station/link/JournalDownload.h"

#include <QDir>
#include <algorithm>

#include "platform/FailureTexts.h"
#include "platform/SafeFormat.h"
#include "station/link/TableParsers.h"

namespace station {

namespace {
constexpr int kDeviceBoxCaption = 100;
constexpr int kNoDevice = 137;
constexpr int kManyDevices = 138;
constexpr int kReadingStatus = 139;
constexpr int kLinkedStatus = 140;
constexpr int kFailedMessage = 303;
constexpr int kFailedStatus = 304;
constexpr int kFinishedStatus = 307;
constexpr int kNoSectionNames = 317;
constexpr int kSectionPointersHeading = 318;
constexpr int kDevicesHeading = 319;
constexpr int kDeviceNumberFormat = 320;
constexpr int kDeviceTypeFormat = 321;
constexpr int kHandOverCaption = 99;
constexpr int kHandOverLines[] = {100, 101, 102};

constexpr int kDeviceSettleMs = 200;
constexpr int kFinishedShownMs = 100;
// The journal is decoded in records of this size, and a journal whose byte count is not a multiple
// of it fails the download.
constexpr std::size_t kRecordSize = 16;

// Marks the download as running for as long as the scope lives.
class BusyScope {
 public:
  // Resetting the flag in the destructor clears it on every return path of the download, early
  // returns included. Copying is deleted because every copy would hold the same flag.
  explicit BusyScope(bool& flag) : m_flag(flag) { m_flag = true; }
  ~BusyScope() { m_flag = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& m_flag;
};
}  // namespace

JournalDownload::JournalDownload(SystemType type, DownloadWindow& window, platform::Dialogs& dialogs,
                                 platform::DeviceBus& bus, platform::Sleeper& sleeper, platform::Shell& shell,
                                 const LanguageTables& texts, QString programFolder)
    : m_variant(downloadVariant(type)),
      m_window(window),
      m_dialogs(dialogs),
      m_sleeper(sleeper),
      m_shell(shell),
      m_texts(texts),
      m_programFolder(std::move(programFolder)),
      m_link(bus, dialogs, texts, [this](const QString& line) { trace(line); }),
      m_commands(m_link, dialogs, sleeper, texts, m_variant, [this](const QString& line) { trace(line); }) {}

void JournalDownload::GetJournalButtonClick() {
  // Pending messages can run while a download is in progress, so a second click can arrive here;
  // it is ignored.
  if (m_busy) return;
  m_window.clearJournalGrid();
  // The grid no longer holds the download the save button was enabled for.
  m_window.disableArcSaveButton();
  // When this type has a reader program and either link option is checked, the reader does the
  // work and no busy flag is set.
  if (!m_variant.readerProgram.isEmpty() && (m_window.comLinkChecked() || m_window.k629LinkChecked())) {
    HandOverToReader();
    return;
  }
  const BusyScope busy(m_busy);
  download();
}

void JournalDownload::download() {
  if (!m_link.OpenUsbDevice()) {
    // A device count of zero picks the no-device text; any other count picks the many-devices
    // text.
    const QString message = text(m_link.DeviceCount() == 0 ? kNoDevice : kManyDevices);
    SetStatusText(message);
    m_dialogs.messageBox(message, text(kDeviceBoxCaption), platform::style::kStop);
    return;
  }
  SetStatusText(text(kReadingStatus));
  m_sleeper.sleep(kDeviceSettleMs);
  SetStatusText(text(kLinkedStatus));
  SetProgress(0);

  if (!m_commands.OpenSession()) return failureEnding();
  switch (m_commands.ReadTableDirectory(m_tables)) {
    case DirectoryOutcome::Read:
      break;
    case DirectoryOutcome::Failed:
      return failureEnding();
    // The buffer is cleared so that no earlier journal stays in it, and the ending skips enabling
    // the archive save.
    case DirectoryOutcome::EmptyJournal:
      clearBuffer();
      return finishingSteps(false);
  }

  for (const TableStep& step : m_variant.tables) {
    if (step.statusBefore) SetStatusText(step.statusBefore->in(m_texts));
    const TableOutcome outcome = readTable(step);
    // A step with its own block-failure message ends with that message and status instead of the
    // common failure ending. An empty table, or a failed block in a step without such a message,
    // takes the common ending.
    if (outcome == TableOutcome::BlockFailed && step.blockFailureMessage) {
      showMessage(step.blockFailureMessage->in(m_texts));
      SetStatusText(step.blockFailureStatus->in(m_texts));
      SetProgress(0);
      return;
    }
    if (outcome != TableOutcome::Ok) return failureEnding();
    parseTable(step.kind);
  }
  // For example, 4800 bytes are 300 records of 16 and pass, while 4801 bytes fail.
  if (m_tmpListB.size() % kRecordSize != 0) return failureEnding();
  m_window.decodeJournal(m_tmpListB, m_tables);
  finishingSteps(true);
}

JournalDownload::TableOutcome JournalDownload::readTable(const TableStep& step) {
  const bool journal = step.kind == TableKind::Journal;
  clearBuffer();
  trace(step.heading.in(m_texts));
  // The step picks its descriptor in m_tables through a member pointer.
  const TableDescriptor& d = m_tables.*(step.descriptor);
  const auto address = static_cast<std::uint32_t>(d.Address);
  const auto length = static_cast<std::uint32_t>(d.Length);
  std::uint32_t bytesRead = 0;
  // The position starts at the descriptor's address, and reading stops once the position reaches
  // Length. With Address 0, Length 600 and 255-byte blocks, the requests go to 0, 255 and 510.
  // When Address is already at or past Length, no block is read.
  while (address + bytesRead < length) {
    const std::size_t before = m_tmpListB.size();
    const int r = m_commands.ReadTableBlock(static_cast<std::uint16_t>(d.Number),
                                            static_cast<std::uint16_t>(address + bytesRead), m_tmpListB);
    // Whatever a block appended is shown before its result is checked.
    if (m_tmpListB.size() > before) m_window.downloadBufferAppended(std::span(m_tmpListB).subspan(before));
    // A block without payload would leave the position where it is: the device answers nothing.
    if (r <= 0) return TableOutcome::BlockFailed;
    bytesRead += static_cast<std::uint32_t>(r);
    if (journal) {
      // Length is above zero inside the loop, and 64 bits keep bytesRead times 100 from
      // overflowing: 300 of 600 bytes gives 50.
      SetProgress(static_cast<int>(std::min<std::uint64_t>(std::uint64_t{bytesRead} * 100 / length, 100)));
      if (m_variant.runMessagesDuringJournal) m_window.processPendingMessages();
    }
  }
  // Only a table other than the journal can be Empty; an empty journal counts as read.
  return !journal && m_tmpListB.empty() ? TableOutcome::Empty : TableOutcome::Ok;
}

void JournalDownload::parseTable(TableKind kind) {
  switch (kind) {
    case TableKind::SectionNames:
      if (auto names = ParseSectionNames(m_tmpListB)) {
        m_tables.SectionNames = std::move(*names);
        for (const QString& name : m_tables.SectionNames) trace(name);
      } else {
        showMessage(text(kNoSectionNames));
        // The names of an earlier download belong to another device.
        m_tables.SectionNames.clear();
      }
      break;
    case TableKind::SectionPointers:
      m_tables.SectionPointers = ParseSectionPointers(m_tmpListB);
      trace(text(kSectionPointersHeading));
      for (std::int32_t word : m_tables.SectionPointers) trace(QString::number(word));
      break;
    case TableKind::AdditionalInfo:
      m_tables.JournalVector = ParseJournalVector(m_tmpListB);
      break;
    case TableKind::RegisteredDevices:
      m_tables.RegisteredDevices = ParseRegisteredDevices(m_tmpListB);
      trace(text(kDevicesHeading));
      for (std::size_t i = 0; i < m_tables.RegisteredDevices.size(); ++i) {
        const RegisteredDevice& device = m_tables.RegisteredDevices[i];
        const auto index = static_cast<long long>(i);
        trace(platform::safeFormat(text(kDeviceNumberFormat),
                                   std::vector<platform::FormatArg>{index, static_cast<long long>(device.Number)}));
        trace(platform::safeFormat(text(kDeviceTypeFormat),
                                   std::vector<platform::FormatArg>{index, static_cast<long long>(device.Type)}));
      }
      break;
    case TableKind::Journal:
      // The journal stays unparsed in the buffer for decodeJournal after the loop.
      break;
  }
}

void JournalDownload::failureEnding() {
  showMessage(text(kFailedMessage));
  SetStatusText(text(kFailedStatus));
  SetProgress(0);
}

void JournalDownload::finishingSteps(bool journalRead) {
  // The finished state is shown at 100 for a short pause before the bar goes back to 0.
  SetProgress(100);
  SetStatusText(text(kFinishedStatus));
  m_sleeper.sleep(kFinishedShownMs);
  SetProgress(0);
  // A device with no journal gave no journal vector either: nothing to append to the archive.
  if (journalRead) {
    // The record count is the byte count divided by 16; download checked before this call that it
    // divides evenly.
    m_window.enableArcSaveButton(m_tables.JournalVector, static_cast<int>(m_tmpListB.size() / kRecordSize));
  }
  m_window.refreshCurrentTable();
}

void JournalDownload::HandOverToReader() {
  // The box says the reader is started and the window closes, so it is shown only once the reader
  // runs; a reader that does not start leaves the work to this window.
  const platform::StartResult start = m_shell.startProgram(QDir(m_programFolder).filePath(m_variant.readerProgram));
  if (!start.started()) {
    m_dialogs.showError(platform::failureText(
        platform::Failure::ProgramNotStarted,
        {m_variant.readerProgram, QDir::toNativeSeparators(m_programFolder), platform::systemReason(start.error)}));
    return;
  }
  QStringList lines;
  for (int entry : kHandOverLines) lines.append(text(entry));
  m_dialogs.messageBox(lines.join(u'\n'), text(kHandOverCaption), platform::style::kInformation);
  m_window.closeWindow();
}

bool JournalDownload::FormClose() {
  if (m_busy) return false;
  m_link.release();
  // Only the names, pointers and devices are cleared; the descriptors and the journal vector keep
  // their values.
  m_tables.SectionNames.clear();
  m_tables.SectionPointers.clear();
  m_tables.RegisteredDevices.clear();
  return true;
}

// Any value outside 0 to 100 is clamped before it reaches the window.
void JournalDownload::SetProgress(int percent) { m_window.setProgress(std::clamp(percent, 0, 100)); }

void JournalDownload::SetStatusText(const QString& text) { m_window.setStatusText(text); }

void JournalDownload::clearBuffer() {
  m_tmpListB.clear();
  m_window.downloadBufferCleared();
}

void JournalDownload::showMessage(const QString& text) { m_dialogs.messageBox(text, QString(), platform::style::kOk); }

}  // namespace station
