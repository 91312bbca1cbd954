/*
 * Runs the device's request-reply commands over DeviceLink: send writes the request, the reply is
 * read and checked with the frames helpers, and an acknowledgement frame follows a good reply.
 * Texts come from LanguageTables by entry number, and the variant supplies the directory layout
 * and the block write-failure text.
 */
#include "station/link/DeviceCommands.h"

#include "platform/SafeFormat.h"
#include "station/link/Frames.h"

namespace station {

namespace {
// Entry numbers in the message texts, used for trace lines and message boxes; the last constant is
// a pause in milliseconds.
constexpr int kSendTrace = 195;
constexpr int kReceiveTrace = 196;
constexpr int kBadCrc = 197;
constexpr int kOpenSessionHeading = 249;
constexpr int kOpenSessionNotWritten = 250;
constexpr int kBadLead = 251;
constexpr int kAckNotWritten = 252;
constexpr int kDirectoryHeading = 253;
constexpr int kBlockExpectedCount = 261;
constexpr int kBlockReceivedCount = 262;
constexpr int kDirectoryNotWritten = 354;
constexpr int kSessionSettleMs = 20;
}  // namespace

QString byteTraceLine(std::size_t index, std::uint8_t value) {
  return QStringLiteral("TxRxBuffer[%1] - %2").arg(index).arg(value, 0, 16);
}

DeviceCommands::DeviceCommands(DeviceLink& link, platform::Dialogs& dialogs, platform::Sleeper& sleeper,
                               const LanguageTables& texts, const DownloadVariant& variant, TraceSink trace)
    : m_link(link),
      m_dialogs(dialogs),
      m_sleeper(sleeper),
      m_texts(texts),
      m_variant(variant),
      m_trace(std::move(trace)) {}

bool DeviceCommands::OpenSession() {
  if (!send(frames::openSessionRequest(), text(kOpenSessionHeading), text(kOpenSessionNotWritten))) return false;
  // Gives the device 20 ms after the request before the fixed-length reply is read; no
  // acknowledgement goes out unless that reply passes its checks.
  m_sleeper.sleep(kSessionSettleMs);
  std::vector<std::uint8_t> reply;
  return receiveFixed(frames::kOpenSessionReplyLength, reply) && acknowledge();
}

DirectoryOutcome DeviceCommands::ReadTableDirectory(DownloadTables& tables) {
  if (!send(frames::directoryRequest(), text(kDirectoryHeading), text(kDirectoryNotWritten))) {
    return DirectoryOutcome::Failed;
  }
  std::vector<std::uint8_t> reply;
  if (!receiveFixed(m_variant.directoryReplyLength, reply)) return DirectoryOutcome::Failed;

  // Word k lies at reply bytes 2k and 2k+1, after the two leading bytes; each three words fill one
  // descriptor in number, address, length order. With the five-table variant, 15 words take bytes
  // 2 to 31 of the 34-byte reply, and word 4 sets the Number of directoryOrder[1].
  for (std::size_t k = 1; k <= m_variant.directoryWordFormats.size(); ++k) {
    const int word = frames::MakeWord16(reply[2 * k], reply[2 * k + 1]);
    TableDescriptor& d = tables.*(m_variant.directoryOrder[(k - 1) / 3]);
    switch ((k - 1) % 3) {
      case 0:
        d.Number = word;
        break;
      case 1:
        d.Address = word;
        break;
      default:
        d.Length = word;
        break;
    }
    m_trace(platform::safeFormat(m_variant.directoryWordFormats[k - 1].in(m_texts), word));
  }
  if (!acknowledge()) return DirectoryOutcome::Failed;
  // Reached only after a successful acknowledgement; a zero journal length returns EmptyJournal
  // with no message box.
  return tables.JournalDescriptor.Length != 0 ? DirectoryOutcome::Read : DirectoryOutcome::EmptyJournal;
}

int DeviceCommands::ReadTableBlock(std::uint16_t table, std::uint16_t address, std::vector<std::uint8_t>& buffer) {
  if (!send(frames::blockRequest(table, address), std::nullopt, m_variant.blockWriteFailure.in(m_texts))) return -1;
  m_trace(text(kReceiveTrace));
  std::size_t n = 0;
  // The frame always has kBlockReplyLength bytes; reply views only the n that arrived, which is
  // empty after a failed read.
  const std::vector<std::uint8_t> frame = m_link.ReadPipe(frames::kBlockReplyLength, n);
  const std::span<const std::uint8_t> reply = std::span(frame).first(n);
  m_trace(platform::safeFormat(text(kBlockExpectedCount), static_cast<long long>(frames::kBlockReplyLength)));
  m_trace(platform::safeFormat(text(kBlockReceivedCount), static_cast<long long>(n)));

  // A read that failed or brought nothing leaves a zero lead byte: a reply with a wrong lead.
  if (frame[0] != frames::kReplyLead) {
    showMessage(text(kBadLead));
    // Only the lead byte is traced here; the whole reply is traced only once the lead is right.
    traceBytes(std::span(frame).first(1));
    return -1;
  }
  traceBytes(reply);
  // Shorter than lead, second byte and CRC: it cannot carry a checked payload.
  if (frames::checkReply(reply) != frames::ReplyCheck::Ok) {
    showMessage(text(kBadCrc));
    return -1;
  }
  const std::span<const std::uint8_t> data = frames::payload(reply);
  // The payload is appended before the acknowledgement, so a -1 from a failed acknowledgement
  // leaves this block's bytes in the buffer.
  buffer.insert(buffer.end(), data.begin(), data.end());
  if (!acknowledge()) return -1;
  return static_cast<int>(data.size());
}

bool DeviceCommands::send(const std::vector<std::uint8_t>& request, const std::optional<QString>& heading,
                          const QString& writeFailure) {
  // Both pipes are flushed before the write, so bytes left from an earlier exchange are not read
  // as this command's reply.
  m_link.flushWritePipe();
  m_link.flushReadPipe();
  if (heading) m_trace(*heading);
  m_trace(text(kSendTrace));
  traceBytes(request);
  if (!m_link.WritePipe(request)) {
    showMessage(writeFailure);
    return false;
  }
  m_link.flushWritePipe();
  return true;
}

bool DeviceCommands::receiveFixed(std::size_t length, std::vector<std::uint8_t>& reply) {
  m_trace(text(kReceiveTrace));
  std::size_t received = 0;
  reply = m_link.ReadPipe(length, received);
  traceBytes(reply);
  // Only the bytes that arrived are checked against the expected length, while the trace above
  // shows the whole zero-padded buffer; a short reply and a bad CRC share one message.
  switch (frames::checkReply(std::span(reply).first(received), length)) {
    case frames::ReplyCheck::Ok:
      return true;
    case frames::ReplyCheck::BadLead:
      showMessage(text(kBadLead));
      return false;
    case frames::ReplyCheck::TooShort:
    case frames::ReplyCheck::BadCrc:
      showMessage(text(kBadCrc));
      return false;
  }
  return false;
}

bool DeviceCommands::acknowledge() {
  m_link.flushReadPipe();
  m_trace(text(kSendTrace));
  traceBytes(frames::kAckFrame);
  if (!m_link.WritePipe(frames::kAckFrame)) {
    showMessage(text(kAckNotWritten));
    return false;
  }
  m_link.flushWritePipe();
  return true;
}

void DeviceCommands::traceBytes(std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) m_trace(byteTraceLine(i, bytes[i]));
}

void DeviceCommands::showMessage(const QString& text) { m_dialogs.messageBox(text, QString(), platform::style::kOk); }

}  // namespace station
