// d and n of bga32.so: the archive is written anew beside itself, the other members copied byte for byte and a
// renamed member's header made anew with its checksum; the new file replaces the old one only when complete.
#pragma once

#include "Backend.h"

namespace bga {

int DeleteCommand(arc::Job& job);
int RenameCommand(arc::Job& job);

}
