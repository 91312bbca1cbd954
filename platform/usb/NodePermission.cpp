/*
 * Chooses the hint sentence for a device node this user may not open: it reads the node's group
 * and mode, judges from them whether the udev rule took effect, and checks whether this session
 * already holds that group.
 */
#include "platform/usb/NodePermission.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <vector>

#include "platform/FailureTexts.h"

namespace platform {

namespace {

bool sessionHasGroup(gid_t group) {
  if (::getegid() == group) return true;
  // The first call only counts the supplementary groups; a failing call (-1) becomes an empty
  // list.
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
  // Trimmed to what the second call filled, or emptied if it fails.
  groups.resize(static_cast<std::size_t>(std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

}  // namespace

QString permissionHint(const QString& nodePath, const QString& rule) {
  struct stat node {};
  if (::stat(QFile::encodeName(nodePath).constData(), &node) != 0) {
    return u' ' + failureText(Failure::HintNoNode, {rule});
  }
  // Applied means a non-root group with both read and write: a node with a non-root group and mode
  // 0660 passes, a root-group 0600 one does not.
  const bool ruleApplied = node.st_gid != 0 && (node.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
  if (!ruleApplied) {
    return u' ' + failureText(Failure::HintNoRule, {rule});
  }
  const group* entry = ::getgrgid(node.st_gid);
  // A group with no entry in the group database is named by its number.
  const QString name = entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(node.st_gid);
  if (!sessionHasGroup(node.st_gid)) {
    return u' ' + failureText(Failure::HintNotInGroup, {name, name});
  }
  return u' ' + failureText(Failure::HintRefusedInGroup, {name});
}

}  // namespace platform
