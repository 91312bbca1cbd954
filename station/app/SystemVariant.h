#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "station/link/LinkTypes.h"

namespace station {

// What differs between the three system-type windows. Everything else is one implementation.
struct SystemVariant {
  SystemType type;
  QString formName;  // "MainFormQ", "MainFormNX", "MainForm"
  bool hasComLinks;  // COMChB and USB629ChB beside USBChB
  bool usbBoxEnabled;
  QString button2Text;
  bool button2InFileGroup;  // the Q window's export button; elsewhere a hidden debugging button
  bool f5TogglesButton2;
  bool hasButton3;
  QString byZoneCaption;
  QString partGroupCaption;
  QString nameControlPrefix;  // "PartName" or "ObjName"
  QString nameLabelCaption;
  int rpdCount;
  std::vector<std::pair<QString, QString>> eventBoxes;  // component name, caption; top to bottom
  bool centredOnDesktop;                                // the NX window keeps the default border icons
  bool modesSwitchGroupBoxes;  // the report modes switch the filter group boxes as well as their controls

  static const SystemVariant& of(SystemType type);
};

}  // namespace station
