#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/serial/FtdiLibrary.h"
#include "support/CaseNames.h"
#include "support/panel/ScriptedFtdiLibrary.h"

namespace {

using testing_support::ScriptedFtdiLibrary;
using Calls = std::vector<std::string>;

// The adapter over a scripted library that the test keeps a hand on.
class FtdiAdapterTest : public ::testing::Test {
 protected:
  FtdiAdapterTest() {
    auto library = std::make_unique<ScriptedFtdiLibrary>();
    chip = library.get();
    adapter = platform::makeFtdiAdapterOver(std::move(library));
  }

  // Opened and set up as a reception does it, the calls so far forgotten.
  void setUp() {
    ASSERT_TRUE(adapter->open(0)) << adapter->lastError().toStdString();
    ASSERT_TRUE(adapter->setTimeouts(100, 100));
    chip->calls.clear();
  }

  ScriptedFtdiLibrary* chip = nullptr;
  std::unique_ptr<platform::UsbSerialAdapter> adapter;
};

TEST_F(FtdiAdapterTest, PassesTheReceptionsSetUpToTheLibrary) {
  ASSERT_TRUE(adapter->open(0));
  EXPECT_TRUE(adapter->isOpen());
  EXPECT_TRUE(adapter->setBaudRate(4800));
  EXPECT_TRUE(adapter->reset());
  EXPECT_TRUE(adapter->setDataCharacteristics8N1());
  EXPECT_TRUE(adapter->setTimeouts(100, 100));
  EXPECT_TRUE(adapter->purge(platform::kAdapterPurgeReceive | platform::kAdapterPurgeTransmit));
  EXPECT_TRUE(adapter->purge(platform::kAdapterPurgeReceive));
  EXPECT_TRUE(adapter->purge(platform::kAdapterPurgeTransmit));
  adapter->close();
  EXPECT_FALSE(adapter->isOpen());

  EXPECT_EQ(chip->calls,
            (Calls{"findAll", "openListed 0", "setBaudRate 4800", "usbReset", "setLineProperty 8 1 none",
                   "setTimeouts 100 100", "flush receive transmit", "flush receive", "flush transmit", "close"}));
}

struct ReadCase {
  const char* name;
  std::vector<std::uint8_t> waiting;
  int drained;  // what the library gives once nothing waits (a failure where the read must not get to it)
  std::size_t wanted;
  std::ptrdiff_t result;
};

class FtdiAdapterRead : public FtdiAdapterTest, public ::testing::WithParamInterface<ReadCase> {};

// Silence is a read of nothing, which the reception counts against its hunt limit; an adapter
// that is gone is a failed read at once, which ends the reception.
TEST_P(FtdiAdapterRead, TellsASilentLineFromAnAdapterThatIsGone) {
  const ReadCase& c = GetParam();
  setUp();
  chip->incoming.assign(c.waiting.begin(), c.waiting.end());
  chip->drained = c.drained;

  std::vector<std::uint8_t> buffer(c.wanted);
  EXPECT_EQ(adapter->read(buffer), c.result);

  if (c.result < 0) {
    EXPECT_EQ(chip->drainedReads, 1) << "the failure was read past";
    EXPECT_EQ(adapter->lastError().toStdString(), chip->drainedWords);
  } else {
    EXPECT_TRUE(std::equal(c.waiting.begin(), c.waiting.end(), buffer.begin()));
  }
}

INSTANTIATE_TEST_SUITE_P(Adapter, FtdiAdapterRead,
                         ::testing::Values(ReadCase{"AByteWaiting", {0x55}, -4, 1, 1},
                                           ReadCase{"TheWholeEchoWaiting", {1, 2, 3, 4, 5, 6}, -4, 6, 6},
                                           ReadCase{"NothingWithinTheTimeOut", {}, 0, 1, 0},
                                           ReadCase{"ATransferThatTimedOut", {}, platform::kFtdiTransferTimedOut, 1, 0},
                                           ReadCase{"PartOfTheEchoThenSilence", {1, 2}, 0, 6, 2},
                                           ReadCase{"UnpluggedNoDevice", {}, -4, 1, -1},
                                           ReadCase{"UnpluggedIoError", {}, -1, 1, -1},
                                           ReadCase{"HandleGone", {}, -666, 1, -1},
                                           ReadCase{"UnpluggedInsideTheEcho", {1, 2}, -4, 6, -1}),
                         testing_support::byName);

struct FailingCallCase {
  const char* name;
  const char* call;  // the library's call that fails
  int code;
  const char* words;
  const char* step;  // the adapter's step that must fail
};

class FtdiAdapterFailing : public FtdiAdapterTest, public ::testing::WithParamInterface<FailingCallCase> {};

// Each step of a reception in its order; the first that fails says why with the library's words.
TEST_P(FtdiAdapterFailing, StepFailsWithTheLibrarysReason) {
  const FailingCallCase& c = GetParam();
  chip->failCall(c.call, c.code, c.words);
  std::vector<std::uint8_t> ack(6);
  const std::vector<std::pair<std::string, std::function<bool()>>> steps = {
      {"open", [&] { return adapter->open(0); }},
      {"baud rate", [&] { return adapter->setBaudRate(1200); }},
      {"reset", [&] { return adapter->reset(); }},
      {"8N1", [&] { return adapter->setDataCharacteristics8N1(); }},
      {"time-outs", [&] { return adapter->setTimeouts(100, 100); }},
      {"purge", [&] { return adapter->purge(platform::kAdapterPurgeReceive | platform::kAdapterPurgeTransmit); }},
      {"write", [&] { return adapter->write(ack) == 6; }},
  };

  std::string failed;
  for (const auto& [step, run] : steps) {
    if (!run()) {
      failed = step;
      break;
    }
  }

  EXPECT_EQ(failed, c.step);
  EXPECT_TRUE(adapter->lastError().contains(QLatin1String(c.words))) << adapter->lastError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Adapter, FtdiAdapterFailing,
    ::testing::Values(FailingCallCase{"NoDeviceList", "findAll", -3, "libusb_get_device_list() failed", "open"},
                      FailingCallCase{"DriverHoldsTheAdapter", "openListed", -5,
                                      "unable to claim usb device. Make sure the default FTDI driver is not in use",
                                      "open"},
                      FailingCallCase{"BaudRateRefused", "setBaudRate", -2, "Setting new baudrate failed", "baud rate"},
                      FailingCallCase{"ResetRefused", "usbReset", -1, "FTDI reset failed", "reset"},
                      FailingCallCase{"LineRefused", "setLineProperty", -1, "Setting new line property failed", "8N1"},
                      FailingCallCase{"PurgeRefused", "flush", -1, "FTDI purge of RX buffer failed", "purge"},
                      FailingCallCase{"WriteFailed", "writeData", -1, "usb bulk write failed", "write"}),
    testing_support::byName);

// The user learns which adapter it was and that none is there at all.
TEST_F(FtdiAdapterTest, AFailedOpenNamesTheAdapterOrSaysThereIsNone) {
  chip->failCall("openListed", -5, "unable to claim usb device");
  EXPECT_FALSE(adapter->open(0));
  EXPECT_FALSE(adapter->isOpen());
  EXPECT_TRUE(adapter->lastError().contains(chip->listedNode(0))) << adapter->lastError().toStdString();

  chip->adapters = 0;
  EXPECT_FALSE(adapter->open(0));
  EXPECT_EQ(adapter->lastError(), QStringLiteral("Преобразователь USB-COM не найден (номер 0)."))
      << adapter->lastError().toStdString();
  // Nothing was opened, so nothing is closed.
  EXPECT_EQ(std::count(chip->calls.begin(), chip->calls.end(), "close"), 0);
}

}  // namespace
