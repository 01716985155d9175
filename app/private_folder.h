// A folder only its user can enter, for files other local users must not
// create in its place or read (the single-instance lock and socket when the
// session has no runtime folder of its own).
#pragma once

#include <sys/types.h>

#include <QString>

// Creates `path` with mode 0700 when it is missing, then checks what is
// there: a folder itself (not a link to one), owned by `owner`, that no
// group or other user may enter, read or write. Empty when it may be used;
// otherwise why not, and the folder is left as it is.
QString MakePrivateFolder(const QString& path, uid_t owner);
