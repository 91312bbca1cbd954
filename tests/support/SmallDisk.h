#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

namespace testing_support {

// Gives this process a mount namespace of its own, private to it: what it mounts then goes with
// it, and the test runner never sees it. Meant for a forked child of the system's manager.
bool enterOwnMountNamespace();

// Mounts a new, empty file system of `type` ("ext4", "ext2") and `megabytes` on `folder`, for a
// test that must fill a real disk of that kind. Meant for a child process of runInChildProcess:
// the mount is made in a mount namespace of the process's own, so the file system and its loop
// device go with the process however it ends, and the test runner never sees them. The image
// has no name once mounted, so nothing is left behind either. The file system's top folder is
// open to every user, and none of it is kept back for root unless `options`, further options of
// mkfs ("-m", "10"; "-O", "^extent,^64bit"), say so. False when it cannot be had here (not the
// system's manager, no loop devices, no mkfs for the type or the options, a mount the kernel
// refused), with the reason in `whyNot`.
bool mountSmallDisk(const QString& folder, const QByteArray& type, int megabytes, QString* whyNot = nullptr,
                    const QByteArrayList& options = {});

}  // namespace testing_support
