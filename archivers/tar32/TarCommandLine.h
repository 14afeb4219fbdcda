// Tar command lines come in the tar tool's forms as well: bundled switches ("-xvf", "-cz9f") and the old form
// without a dash ("tnf archive"). Both are spelled out here into single switches ("-x -v -f") before the common
// parser reads the line, so that one switch table serves every form.
#pragma once

#include <string>
#include <string_view>

namespace tar {

std::string SpellOutSwitches(std::string_view cmdLine);

}
