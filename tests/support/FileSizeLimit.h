#pragma once

#include <QStringList>
#include <functional>

namespace testing_support {

// Runs `work` in a child process whose files may not grow past `limitBytes`. SIGXFSZ is
// ignored there, so a write past the limit fails with EFBIG ("File too large") the way a full
// disk fails with ENOSPC: the program under test meets the fault itself. The child's answer
// comes back through a pipe; a child that dies or says nothing gives {"child failed"}.
QStringList runWithFileSizeLimit(long limitBytes, const std::function<QStringList()>& work);

// Lets the files of this process grow no further than `limitBytes`, leaving SIGXFSZ as it is: for a
// child that shows the program itself never writes past the limit. False when it could not.
bool limitFileSize(long limitBytes);

}  // namespace testing_support
