#pragma once

#include <QStringList>
#include <functional>

namespace testing_support {

// Runs `work` in a child process whose files may not grow past `limitBytes`. SIGXFSZ is
// ignored there, so a write past the limit fails with EFBIG ("File too large") instead of ending
// the child. The programs' writer asks for the limit and refuses a content over it before it
// writes a byte, so what a test sees here is that refusal, never a write failing part way: for
// that, the writer's own tests put in a write that fails (WriterCalls) or fill a small file
// system. The child's answer comes back through a pipe; a child that dies or says nothing gives
// {"child failed"}.
QStringList runWithFileSizeLimit(long limitBytes, const std::function<QStringList()>& work);

// Lets the files of this process grow no further than `limitBytes`, leaving SIGXFSZ as it is: for a
// child that shows the program itself never writes past the limit. False when it could not.
bool limitFileSize(long limitBytes);

}  // namespace testing_support
