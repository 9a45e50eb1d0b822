#pragma once
// How we write screen files, beyond what the reader accepts: positions as one quoted "x,y,w,h",
// buttons with both fade tables, and any value holding a comma, a blank or a backslash quoted.
#include <string>
#include <vector>

#include "engine/core/datafiles/BlockFile.h"

namespace datalint {

// The broken rules of one screen file, given its text and its read tree; each line says what and
// where.
std::vector<std::string> CheckScreenFileRules(const std::string& text, const Ref<TBlockFile>& root);

}  // namespace datalint
