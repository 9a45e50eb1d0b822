// Block files damaged or cut short: the reader goes on with what it can read, and says which
// file it could not read whole.
#include <gtest/gtest.h>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/system/AppError.h"
#include "support/TempDir.h"

namespace {

String Reports() {
  String all;
  for (const ReportLine& r : RecentReports()) all += r.text + u"\n";
  return all;
}

TEST(DamagedBlockFile, AFileCutInsideABlockOrWithParseErrorsIsReportedByName) {
  struct Case {
    const char* name;
    const char* text;
    const char16_t* says;  // nullptr: nothing reported
  };
  const Case cases[] = {
      {"whole", "Data{\n\tType = 0\n}\nObject{\n\tBase = \"a\", 1\n}\n", nullptr},
      {"cut inside a block", "Data{\n\tType = 0\n}\nObject{\n\tBase = \"a\", 1\n", u"ends inside the block 'OBJECT'"},
      {"cut inside a nested block", "Object{\n\tObject{\n\t\tBase = \"a\"", u"ends inside the block 'OBJECT'"},
      {"an entry with two '='", "Data{\n\tType = 1 = 2\n}\n", u"has 1 parse error"},
      {"a comma before a value", "Data{\n\tType = , 1\n\tFlags = , 2\n}\n", u"has 2 parse errors"},
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const String file = u"Title/Title.AppScreen";
    ClearRecentReports();
    ParseBlockText(platform::FromUtf8(c.text), file);
    if (!c.says) {
      EXPECT_EQ(Reports(), u"");
      continue;
    }
    EXPECT_NE(Reports().find(u"Block file 'Title/Title.AppScreen' " + String(c.says)), String::npos)
        << platform::ToUtf8(Reports());
    // Read from a file's bytes, the report names the file's path.
    dir.Write("Cut.BlockFile", c.text);
    const String path = platform::FromUtf8((dir.Path() / "Cut.BlockFile").string());
    ClearRecentReports();
    LoadBlockFile(path);
    EXPECT_NE(Reports().find(u"Block file '" + path + u"' " + String(c.says)), String::npos)
        << platform::ToUtf8(Reports());
  }
}

}  // namespace
