// The ISH texts of one archive: the file named, and for a multi-volume file whose volumes are not all in it, the
// sibling texts STEM.i01, STEM.i02, ... in the same folder.
#pragma once

#include "Backend.h"
#include "IshText.h"

#include <deque>
#include <string>
#include <vector>

namespace ish {

struct Source {
    std::deque<Segment> segments;  // stable: items point into it
    std::vector<Item> items;
};

// 0, ARC_ERR_CANNOT_OPEN, or ARC_ERR_NOT_ARCHIVE when the text holds no ISH file. With progress, reading the
// texts paces its callback, and ARC_ERR_STOPPED answers a stop.
int Load(const std::string& path, Source& source, arc::Progress* progress = nullptr);

}
