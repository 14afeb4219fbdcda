// The unlha32 commands that change an archive: d (delete) and n (rename), over the member walk of LzhEdit.
#pragma once

#include "Backend.h"

namespace lzh {

// d [-p1] archive names...: deletes the matching members. Without names nothing is deleted (0x8031), so that
// an empty selection never means every member.
int DeleteCommand(arc::Job& job);

// n archive old -gr<new>: renames the member of path `old` to `new`.
int RenameCommand(arc::Job& job);

}  // namespace lzh
