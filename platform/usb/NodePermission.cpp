#include "platform/usb/NodePermission.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <vector>

namespace platform {

namespace {

bool sessionHasGroup(gid_t group) {
  if (::getegid() == group) return true;
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
  groups.resize(static_cast<std::size_t>(std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

}  // namespace

QString permissionHint(const QString& nodePath, const QString& rule) {
  struct stat node {};
  if (::stat(QFile::encodeName(nodePath).constData(), &node) != 0) {
    return QStringLiteral(
               " Either this user is not yet in the device's group (log in again after being added to it), or %1 "
               "is missing (see packaging/udev/README.md).")
        .arg(rule);
  }
  const bool ruleApplied = node.st_gid != 0 && (node.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
  if (!ruleApplied) {
    return QStringLiteral(" %1 is missing or does not match this device (see packaging/udev/README.md).")
        .arg(rule.left(1).toUpper() + rule.mid(1));
  }
  const group* entry = ::getgrgid(node.st_gid);
  const QString name = entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(node.st_gid);
  if (!sessionHasGroup(node.st_gid)) {
    return QStringLiteral(
               " The device belongs to the group \"%1\", which this session is not in: add the user to it "
               "(sudo usermod -aG %1 USER) and log in again.")
        .arg(name);
  }
  return QStringLiteral(" The device belongs to the group \"%1\" of this user, yet the system refused it.").arg(name);
}

}  // namespace platform
