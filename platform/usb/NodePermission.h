#pragma once

#include <QString>

namespace platform {

// What to tell a user who may not open a USB device node, as one sentence after the system's
// text. `rule` names the udev rule that gives the node to a group (Failure::DeviceUdevRule).
// With the rule in force the node belongs to that group, and the usual cause is a user added to
// it who has not logged in again since: the hint names the group. Without it root keeps the node
// and the hint names the missing rule.
QString permissionHint(const QString& nodePath, const QString& rule);

}  // namespace platform
