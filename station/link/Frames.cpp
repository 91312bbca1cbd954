/*
 * Builds the request frames for the journal storage device and checks its replies. Each builder
 * fills in the parameters of one command and hands them to request, which adds the framing and the
 * CRC. A reply goes through checkReply, and only then is it cut down to its payload.
 */
#include "station/link/Frames.h"

#include <algorithm>

#include "station/link/Crc16.h"

namespace station::frames {

std::vector<std::uint8_t> request(std::uint8_t command, std::span<const std::uint8_t> parameters) {
  // The frame is four header bytes, then the parameters, then two CRC bytes, so the open-session
  // request with its one parameter is 7 bytes long.
  std::vector<std::uint8_t> frame(4 + parameters.size() + 2);
  frame[0] = kRequestLead;
  frame[1] = 0xFF;
  frame[2] = 0xFF;
  frame[3] = command;
  std::copy(parameters.begin(), parameters.end(), frame.begin() + 4);
  // The CRC covers every byte except its own two, which are filled in after it is computed.
  const std::uint16_t crc = crc16(std::span(frame).first(frame.size() - 2));
  frame[frame.size() - 2] = static_cast<std::uint8_t>(crc & 0xFF);
  frame[frame.size() - 1] = static_cast<std::uint8_t>(crc >> 8);
  return frame;
}

std::vector<std::uint8_t> openSessionRequest() {
  const std::uint8_t parameters[] = {0x00};
  return request(kOpenSession, parameters);
}

std::vector<std::uint8_t> directoryRequest() {
  const std::uint8_t parameters[] = {0x01, 0x01};
  return request(kReadDirectory, parameters);
}

std::vector<std::uint8_t> blockRequest(std::uint16_t table, std::uint16_t address) {
  // Both words go low byte first: table 0x0203 at address 0x0100 gives the parameters 04 03 02 00
  // 01.
  const std::uint8_t parameters[] = {0x04, static_cast<std::uint8_t>(table & 0xFF),
                                     static_cast<std::uint8_t>(table >> 8), static_cast<std::uint8_t>(address & 0xFF),
                                     static_cast<std::uint8_t>(address >> 8)};
  return request(kReadBlock, parameters);
}

ReplyCheck checkReply(std::span<const std::uint8_t> reply) {
  if (!reply.empty() && reply[0] != kReplyLead) return ReplyCheck::BadLead;
  // An empty reply counts as a bad lead, not as too short.
  if (reply.size() < kReplyOverhead) return reply.empty() ? ReplyCheck::BadLead : ReplyCheck::TooShort;
  const std::size_t n = reply.size();
  const std::uint16_t crc = crc16(reply.first(n - 2));
  if (reply[n - 2] != (crc & 0xFF) || reply[n - 1] != (crc >> 8)) return ReplyCheck::BadCrc;
  return ReplyCheck::Ok;
}

ReplyCheck checkReply(std::span<const std::uint8_t> received, std::size_t length) {
  if (received.empty() || received[0] != kReplyLead) return ReplyCheck::BadLead;
  if (received.size() < length) return ReplyCheck::TooShort;
  // Bytes past length are dropped before the CRC check, so only the expected reply is checked.
  return checkReply(received.first(length));
}

std::span<const std::uint8_t> payload(std::span<const std::uint8_t> reply) {
  if (reply.size() < kReplyOverhead) return {};
  // Skips the lead and the unread byte and drops the two CRC bytes: a 7-byte reply gives the 3
  // bytes from index 2.
  return reply.subspan(2, reply.size() - kReplyOverhead);
}

}  // namespace station::frames
