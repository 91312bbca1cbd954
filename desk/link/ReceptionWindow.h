#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {
class Dialogs;
class TextGrid;
}  // namespace platform

namespace desk {

// A journal image as the reception hands it over: always 16000 bytes, zero where nothing was
// received. Only the first bytesReceived bytes came from the panel (a whole number of 128-byte
// blocks), so a partial image must be decoded no further than that.
struct ReceivedJournal {
  std::vector<std::uint8_t> image;
  std::size_t bytesReceived = 0;
  int blocksReceived = 0;
  bool complete = false;  // false: the panel fell silent after at least one block
};

// What the reception needs from the main window. The main window implements it; every call is
// made on the window thread.
class ReceptionWindow {
 public:
  virtual ~ReceptionWindow() = default;

  // RadioButton1 "Com - порт" checked (otherwise the USB-serial adapter is used).
  virtual bool comPortChosen() const = 0;
  // PortNumber item index: 0 is "com 1".
  virtual int portNumberIndex() const = 0;
  // Speed item index: 0 is "1200 бод", 1 is "4800 бод".
  virtual int speedIndex() const = 0;

  virtual void setReadButtonEnabled(bool enabled) = 0;
  virtual void setCancelButtonEnabled(bool enabled) = 0;
  virtual void setPageControlEnabled(bool enabled) = 0;
  virtual void setPortNumberEnabled(bool enabled) = 0;
  virtual void setSpeedEnabled(bool enabled) = 0;
  // PageControl1 to its first page, then PageControl1Change for that page.
  virtual void showJournalPage() = 0;
  // Hourglass while a reception starts, the default cursor (and a repaint) at its endings.
  virtual void setBusyCursor(bool busy) = 0;
  // pb1, 0 to 100.
  virtual void setProgress(int percent) = 0;
  // The simple panel of MainStatusBar.
  virtual void setStatusText(const QString& text) = 0;

  // StringGrid1 and StringGrid2.
  virtual platform::TextGrid& journalGrid() = 0;
  virtual platform::TextGrid& reportGrid() = 0;

  virtual platform::Dialogs& dialogs() = 0;

  // DecodeJournalImage with the received image (the reception hands it over and keeps no copy).
  virtual void decodeJournalImage(ReceivedJournal journal) = 0;

  virtual void setJournalRead(bool read) = 0;
  virtual void setJournalSaved(bool saved) = 0;
};

}  // namespace desk
