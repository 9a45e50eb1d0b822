// Random bytes through the ini reader: nothing may crash or hang, every token keeps the
// tokenizer's rules, and every pair reads its numbers.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/datafiles/IniFile.h"
#include "platform/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String text = platform::DecodeText(std::string(reinterpret_cast<const char*>(data), size));
  for (const String& t : SplitIniTokens(text)) {
    if (t.empty()) std::abort();
    if (t == u"=") continue;
    if (platform::IsBlank(t.front()) || platform::IsBlank(t.back())) std::abort();
    if (t.find_first_of(u" =\n") != String::npos) std::abort();
  }
  for (const auto& b : ParseIniText(text)) {
    for (const auto& p : b->params) {
      if (p->id != platform::ToUpper(p->id)) std::abort();
      p->GetInt();
      p->GetFloat();
      p->GetBool();
    }
    b->GetParamInt(u"MAXSOUNDSCOUNT");
    b->ToString();
  }
  return 0;
}
