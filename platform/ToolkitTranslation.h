#pragma once

#include <QString>

namespace platform {

// The toolkit's own texts (standard buttons, file dialogs) in the program's language, from the
// translations the system installs. `language` is a two-letter code ("ru"); empty leaves the
// toolkit's English. Replaces what an earlier call installed. False when nothing was installed:
// no language, or none of the system's translations for it.
bool useToolkitTranslation(const QString& language);

}  // namespace platform
