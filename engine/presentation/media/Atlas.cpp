/*
 * Turns an atlas description into a list of named rectangles, from XML by walking libxml2's
 * document tree or from plain text by counting lines. The two readers work independently, each
 * filling its own result in document order. An incomplete record is counted as skipped and does
 * not discard the others.
 */
#include "engine/presentation/media/Atlas.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <string>

namespace {

// No file or URL an atlas names is ever opened.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

// The attribute's own text; an entity reference inside it adds nothing, so no entity is expanded.
bool ReadAttribute(xmlNodePtr element, const char* name, String& out) {
  xmlAttrPtr attr = xmlHasProp(element, reinterpret_cast<const xmlChar*>(name));
  if (!attr) return false;
  std::string utf8;
  // The value is a list of child nodes: with e a declared entity, "a&e;b" is text, reference, text
  // and gives "ab".
  for (xmlNodePtr n = attr->children; n; n = n->next)
    if (n->type == XML_TEXT_NODE && n->content) utf8 += reinterpret_cast<const char*>(n->content);
  out = platform::FromUtf8(utf8);
  return true;
}

}  // namespace

AtlasReadResult ReadAtlasXml(std::string_view bytes) {
  AtlasReadResult result;
  // xmlReadMemory takes its length as an int, so a larger size would not survive the cast.
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    result.parsed = false;
    return result;
  }
  xmlInitParser();
  const xmlExternalEntityLoader previous = xmlGetExternalEntityLoader();
  xmlSetExternalEntityLoader(RefuseExternalEntity);
  xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "atlas.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // The entity loader is a process-wide setting, so the former one returns before either outcome
  // is handled.
  xmlSetExternalEntityLoader(previous);
  if (!doc) {
    result.parsed = false;
    xmlCleanupParser();
    return result;
  }
  for (xmlNodePtr top = doc->children; top; top = top->next) {
    if (top->type != XML_ELEMENT_NODE) continue;
    for (xmlNodePtr e = top->children; e; e = e->next) {
      if (e->type != XML_ELEMENT_NODE) continue;
      AtlasEntry entry;
      String x, y, w, h;
      // An attribute that is present but empty passes; only a missing one skips the element.
      if (!ReadAttribute(e, "name", entry.name) || !ReadAttribute(e, "x", x) || !ReadAttribute(e, "y", y) ||
          !ReadAttribute(e, "width", w) || !ReadAttribute(e, "height", h)) {
        ++result.skipped;
        continue;
      }
      entry.x = platform::ToInt(x);
      entry.y = platform::ToInt(y);
      entry.width = platform::ToInt(w);
      entry.height = platform::ToInt(h);
      result.entries.push_back(std::move(entry));
    }
  }
  xmlFreeDoc(doc);
  xmlCleanupParser();
  return result;
}

AtlasReadResult ReadAtlasTxt(StringView text) {
  AtlasReadResult result;
  const String trimmed = platform::Trim(text);
  std::vector<String> lines;
  size_t start = 0;
  // The step past the end pushes the last line, which no line feed closes.
  for (size_t i = 0; i <= trimmed.size(); ++i) {
    if (i == trimmed.size() || trimmed[i] == u'\n') {
      lines.push_back(trimmed.substr(start, i - start));
      start = i + 1;
    }
  }
  size_t i = 1;  // line 1 holds the count
  for (; i + 5 <= lines.size(); i += 5) {
    AtlasEntry entry;
    entry.name = lines[i];
    entry.x = platform::ToInt(lines[i + 1]);
    entry.y = platform::ToInt(lines[i + 2]);
    entry.width = platform::ToInt(lines[i + 3]);
    entry.height = platform::ToInt(lines[i + 4]);
    result.entries.push_back(std::move(entry));
  }
  if (i < lines.size()) result.skipped = 1;
  return result;
}
