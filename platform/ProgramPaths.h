#pragma once

#include <QString>

namespace platform {

// Where the program lives. Files opened by a relative name are looked for in its folder.
struct ProgramPaths {
  QString folder;    // without a closing slash
  QString filePath;  // the program file itself

  // The running program (resolved through /proc/self/exe).
  static ProgramPaths current();

  // The program's full path with its extension replaced by `extension` (".INI"); a name
  // without an extension gets it appended. Dots in the folder part never count.
  QString withExtension(const QString& extension) const;

  // The program's file name with the first ".exe" removed (exact case), folder excluded.
  QString baseNameWithoutExe() const;

  QString inFolder(const QString& name) const { return folder + u'/' + name; }
};

}  // namespace platform
