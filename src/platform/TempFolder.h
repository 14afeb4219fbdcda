#pragma once

#include <QString>

// The program's private temporary folder, <system temp>/brosskandelar-<uid>/, in place of the platform's shared
// temporary folder: the response file and the work folder "brsktmp/" live in it. A fixed name in a shared /tmp
// could be planted by another user, so the folder is made with mode 0700 and checked before every use to be a
// real folder (not a link) that we own and nobody else can enter.
namespace platform {

// The folder with a trailing "/", created when missing; "" when no private folder can be had at all. When the
// fixed name is taken by something that is not ours, a fresh private folder of another name is made and used
// for as long as the name stays taken.
QString PrivateTempFolder();

// The system's temporary folder ($TMPDIR, else /tmp), without a trailing "/".
QString SystemTempPath();

}
