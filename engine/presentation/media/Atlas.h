#pragma once
// Readers of texture atlas descriptions: the named rectangles an ".xml" or ".txt" file beside a
// picture lists. Outside data, so they never trust it: a damaged description gives what could be
// read and says what was skipped.
#include <string_view>
#include <vector>

#include "platform/String.h"

// One sub-image an atlas lists, its name as written.
struct AtlasEntry {
  String name;
  int x = 0, y = 0, width = 0, height = 0;
};

// What a reader made of one description.
struct AtlasReadResult {
  std::vector<AtlasEntry> entries;
  bool parsed = true;  // false: the text is no XML document (no entries then)
  int skipped = 0;     // records left out: XML elements lacking an attribute, a short last text record
};

// Every element child of each top-level element is one sub-image with the attributes "name", "x",
// "y", "width" and "height" (integers by the text-to-integer rule). Parsed without network access,
// without loading external entities or a DTD and without expanding entities.
AtlasReadResult ReadAtlasXml(std::string_view bytes);
// The trimmed text cut at line feeds: a count that is not used, then five lines per sub-image
// (name, x, y, width, height).
AtlasReadResult ReadAtlasTxt(StringView text);
