/*
 * Turns a numeric message-box style into the toolkit-neutral request that Dialogs implementations
 * show.
 */
#include "platform/Dialogs.h"

namespace platform {

MessageBoxRequest MessageBoxRequest::fromStyle(QString text, QString caption, unsigned style) {
  MessageBoxRequest r;
  r.text = std::move(text);
  r.caption = std::move(caption);
  // Any button code besides 1, 3 and 4 gives a lone OK; an unknown icon code gives no icon.
  switch (style & 0xF) {
    case 1:
      r.buttons = DialogButtons::OkCancel;
      break;
    case 3:
      r.buttons = DialogButtons::YesNoCancel;
      break;
    case 4:
      r.buttons = DialogButtons::YesNo;
      break;
    default:
      r.buttons = DialogButtons::Ok;
      break;
  }
  switch (style & 0xF0) {
    case 0x10:
      r.icon = DialogIcon::Error;
      break;
    case 0x20:
      r.icon = DialogIcon::Question;
      break;
    case 0x30:
      r.icon = DialogIcon::Warning;
      break;
    case 0x40:
      r.icon = DialogIcon::Information;
      break;
    default:
      r.icon = DialogIcon::None;
      break;
  }
  // For example, style 0x124 gives Yes/No, the question icon and defaultButton 1, which is the No
  // button.
  r.defaultButton = static_cast<int>((style >> 8) & 0xF);
  return r;
}

}  // namespace platform
