#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The frame codec of the journal storage device: requests are built here and a reply is taken
// only after every check here.
namespace station::frames {

constexpr std::uint8_t kOpenSession = 0x80;
constexpr std::uint8_t kReadDirectory = 0x81;
constexpr std::uint8_t kReadBlock = 0x82;

constexpr std::uint8_t kRequestLead = 0x55;
constexpr std::uint8_t kReplyLead = 0xAA;

constexpr std::size_t kOpenSessionReplyLength = 7;
constexpr std::size_t kBlockReplyLength = 259;  // lead, one byte, at most 255 payload bytes, CRC
constexpr std::size_t kReplyOverhead = 4;

// The acknowledgement after every good reply; it carries no CRC.
constexpr std::array<std::uint8_t, 4> kAckFrame{0x55, 0xFF, 0xFF, 0x00};

// 55 FF FF, the command, its parameters, CRC-16 low byte first.
std::vector<std::uint8_t> request(std::uint8_t command, std::span<const std::uint8_t> parameters);
std::vector<std::uint8_t> openSessionRequest();
std::vector<std::uint8_t> directoryRequest();
std::vector<std::uint8_t> blockRequest(std::uint16_t table, std::uint16_t address);

enum class ReplyCheck { Ok, TooShort, BadLead, BadCrc };

// A reply is AA, one byte the system does not read, the payload, CRC-16 of all before it.
ReplyCheck checkReply(std::span<const std::uint8_t> reply);
// A reply of a command whose reply length is fixed: fewer bytes than `length` never pass, even
// when the bytes that came end in their own CRC.
ReplyCheck checkReply(std::span<const std::uint8_t> received, std::size_t length);
// The payload of a checked reply.
std::span<const std::uint8_t> payload(std::span<const std::uint8_t> reply);

// low + 256 * high
constexpr int MakeWord16(std::uint8_t low, std::uint8_t high) { return low + 256 * high; }

}  // namespace station::frames
