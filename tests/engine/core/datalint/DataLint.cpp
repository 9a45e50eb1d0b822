/*
 * Walks a laid-out data folder and gathers a list of problem strings by running the files through
 * the engine's own loaders. LintDataFolder enters the work folder, points the engine's global
 * folders and path macros at the data there, and passes the sorted files to LintFile, which picks
 * a check by extension, name and place. The checks append to one shared list, and picture
 * references from screens, game objects, logos and lists all end in CheckPicture, which remembers
 * decode results. The globals have to be set before the first check, because path expansion and
 * several checks depend on them; FolderState restores them on return.
 */
#include "DataLint.h"
#include "ScreenFileRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/datafiles/IniFile.h"
#include "engine/core/system/AppError.h"
#include "engine/core/utils/TaggedTexts.h"
#include "engine/core/utils/TextUtils.h"
#include "engine/core/utils/TxtFile.h"
#include "platform/Files.h"
#include "platform/ImageDecode.h"
#include "platform/SoundDecode.h"

namespace fs = std::filesystem;
using platform::FromUtf8;
using platform::ToUtf8;

namespace datalint {
namespace {

// 1800 seconds, handed to the decoder for files in a Music folder only; other sounds go through
// LoadAudioSample.
constexpr int kLongestMusicSeconds = 30 * 60;

bool StartsWith(StringView text, StringView head) { return text.substr(0, head.size()) == head; }

// The size test comes first because the subtraction would wrap for a text shorter than the tail,
// and substr would then throw.
bool EndsWithNoCase(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         platform::EqualsNoCase(FromUtf8(text.substr(text.size() - tail.size())), FromUtf8(tail));
}

// The engine's folder values, put back when the lint ends.
class FolderState {
public:
  FolderState()
      : base_(BaseDir), app_(AppDataFolder), screens_(ScreensFolder), local_(LocalFolder), fonts_(FontsFolder),
        macros_(AppPaths()), cwd_(fs::current_path()) {}
  // Runs on the early return as well as the normal one, so a failed lint does not leave its
  // folders behind for the next test.
  ~FolderState() {
    BaseDir = base_;
    AppDataFolder = app_;
    ScreensFolder = screens_;
    LocalFolder = local_;
    FontsFolder = fonts_;
    AppPaths() = macros_;
    // The error_code form keeps a vanished folder from throwing out of a destructor, which would
    // end the process.
    std::error_code ec;
    fs::current_path(cwd_, ec);
  }
  // A copy would write the saved values back a second time, at the end of its own scope.
  FolderState(const FolderState&) = delete;
  FolderState& operator=(const FolderState&) = delete;

private:
  String base_, app_, screens_, local_, fonts_;
  std::vector<Ref<TAppPath>> macros_;
  fs::path cwd_;
};

// One instance serves a whole run, so problems from all files share a list and a picture named by
// several files is decoded once.
class Linter {
public:
  std::vector<std::string> problems;

  void Problem(const std::string& file, const std::string& what) { problems.push_back(file + ": " + what); }

  // Block-file text: the reader's rules, then the parser's own error lines.
  Ref<TBlockFile> LintBlockFile(const std::string& file) {
    String text;
    // An unreadable file still yields an empty block, so LintFile can go on to the checks that
    // walk the tree.
    if (!platform::LoadText(FromUtf8(file), text)) {
      Problem(file, "cannot be read");
      return CreateBlock(u"");
    }
    // The empty() test guards back(); an empty file is therefore reported here too.
    if (text.empty() || text.back() != u'\n') Problem(file, "does not end with a line break");
    LintTokens(file, text);
    // The parser's error lines are picked up from standard output. GoogleTest allows one capture
    // at a time, so GetCapturedStdout has to end this one before another file is parsed.
    testing::internal::CaptureStdout();
    Ref<TBlockFile> root = ParseBlockText(text, FromUtf8(file));
    const std::string errors = testing::internal::GetCapturedStdout();
    if (errors.find("ERROR (Line") != std::string::npos) Problem(file, "parse errors:\n" + errors);
    return root;
  }

  // One pass over the tokens, judged by MyType: 7 is a quote mark, 2 a block name, 3 and 4 the
  // braces, 6 starts a value, 5 ends it, and 0 is an untyped word. The flags inValue and inQuote
  // carry the context from token to token, and depth counts open blocks.
  void LintTokens(const std::string& file, StringView text) {
    const std::vector<TToken> tokens = TokenCreator::CreateTokens(text);
    int depth = 0;
    int quotes = 0;
    bool inValue = false;
    bool inQuote = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
      const TToken& t = tokens[i];
      const std::string where = " at line " + std::to_string(t.Line);
      if (t.MyType == 7) {
        // Only an opening mark can be reported: at the closing one inQuote is still true.
        if (!inQuote && !inValue) Problem(file, "quoted text outside an entry" + where);
        ++quotes;
        inQuote = !inQuote;
        continue;
      }
      // Tokens between two quote marks are text, so a brace there must not change depth.
      if (inQuote) continue;
      switch (t.MyType) {
        case 3:
          ++depth;
          // The test for i == 0 has to come first, since the others look at the token before. In
          // "Format", line break, "{" that token is the line break, so the brace is reported.
          if (i == 0 || tokens[i - 1].T == u"\n" || tokens[i - 1].MyType != 2) Problem(file, "\"{\" is not on its block name's line" + where);
          inValue = false;
          break;
        case 4:
          if (--depth < 0) Problem(file, "\"}\" closes no block" + where);
          inValue = false;
          break;
        case 5:
          inValue = false;
          break;
        case 6:
          inValue = true;
          break;
        // Inside a value only words of the string type need quotes: "Type = 4" passes, "Tag = r"
        // is reported.
        case 0:
          // The parser drops a word that is neither a name nor a value without a word.
          if (t.T == u"\n") inValue = false;  // a first line break is left untyped
          else if (!inValue) Problem(file, "stray text \"" + ToUtf8(t.T) + "\" outside an entry" + where);
          else if (t.GetEntryType() == BLOCK_STRING)
            Problem(file, "text value \"" + ToUtf8(t.T) + "\" is not quoted" + where);
          break;
        default:
          break;
      }
    }
    if (depth > 0) Problem(file, std::to_string(depth) + " block(s) not closed");
    // After an unclosed quote the rest of the file was skipped as text, so a block whose "}" lies
    // there is reported as not closed as well.
    if (quotes % 2 != 0) Problem(file, "a quote is not closed");
  }

  // Ini text: a section header first, then "id = value" triples only.
  void LintIni(const std::string& file) {
    String text;
    if (!platform::LoadText(FromUtf8(file), text)) return Problem(file, "cannot be read");
    const std::vector<String> tokens = SplitIniTokens(text);
    if (tokens.empty() || tokens[0][0] != u'[') return Problem(file, "does not start with a [section]");
    size_t pos = 0;
    // At the top of each round pos stands on a section header or on the id of an entry.
    while (pos < tokens.size()) {
      const String& t = tokens[pos];
      if (t[0] == u'[') {
        if (t.back() != u']') Problem(file, "section header " + ToUtf8(t) + " has no \"]\"");
        ++pos;
        continue;
      }
      if (pos + 2 >= tokens.size()) return Problem(file, "entry " + ToUtf8(t) + " has no value");
      // "MaxSoundsCount 8" fails because the second token is "8" and not "=". The check stops at
      // the first such entry, as it no longer knows where the next one starts. A value beginning
      // with "[" counts as a missing value followed by a header.
      if (t == u"=" || tokens[pos + 1] != u"=" || tokens[pos + 2] == u"=" || tokens[pos + 2][0] == u'[') {
        Problem(file, "entry " + ToUtf8(t) + " is not one id, \"=\" and one value");
        return;
      }
      pos += 3;
    }
    if (LoadIniFile(FromUtf8(file)).empty()) Problem(file, "gives no sections");
  }

  void LintTaggedTexts(const std::string& file) {
    const fs::path txtFolder = fs::path(file).parent_path();
    // LoadTaggedTexts takes no path, so LocalFolder is aimed two levels above the file:
    // "DataFolder/Local/en/txt/TaggedTexts.txt" gives "DataFolder/Local/en/".
    LocalFolder = FromUtf8(txtFolder.parent_path().generic_string() + "/");
    // Without this, reports left by earlier files would be blamed on this one.
    ClearRecentReports();
    LoadTaggedTexts();
    if (!TaggedTextsLoaded()) Problem(file, "was not loaded");
    for (const ReportLine& report : RecentReports()) Problem(file, ToUtf8(report.text));
    // Counts the lines that are neither blank nor "//" comments; comparing that with the number of
    // texts read shows a lost line even when the loader reported nothing.
    size_t expected = 0;
    const Ref<TTxtFile> txt = LoadTxtFile(FromUtf8(file));
    for (const String& line : txt->txt) {
      const String trimmed = platform::Trim(line);
      if (!trimmed.empty() && !StartsWith(trimmed, u"//")) ++expected;
    }
    if (TaggedTexts().size() != expected)
      Problem(file, "has " + std::to_string(expected) + " text lines but " + std::to_string(TaggedTexts().size()) +
                        " tagged texts were read");
  }

  void LintTextFile(const std::string& file) {
    const Ref<TTxtFile> txt = LoadTxtFile(FromUtf8(file));
    // Only the title file has a rule of its own. The slash in the tail demands the whole file
    // name, and Lines() is tested before txt[0] is touched.
    if (EndsWithNoCase(file, "/AppName.txt") && (txt->Lines() == 0 || platform::Trim(txt->txt[0]).empty()))
      Problem(file, "holds no title");
  }

  // Every line names a picture in the application data folder; line k is image k.
  void LintParticlesList(const std::string& file) {
    const std::vector<String> lines = LoadLines(FromUtf8(file));
    // A line that is blank after trimming resolves to the folder itself and is reported as
    // missing, which keeps line and image numbers in step.
    for (size_t i = 0; i < lines.size(); ++i)
      CheckPicture(AppDataFolder + platform::Trim(lines[i]), file + " line " + std::to_string(i + 1));
  }

  void LintClasses(const std::string& file, const Ref<TBlockFile>& root) {
    for (const Ref<TBlockFile>& style : GetChildBlocks(root, u"TextClass")) {
      const String font = BlockGetString(style, u"Font");
      if (font.empty()) continue;
      const String expanded = ExpandPath(font);
      // A font without a slash after expansion is looked up in FontsFolder; one with a slash is
      // taken as a path.
      const String path = expanded.find(u'/') == String::npos ? FontsFolder + expanded : expanded;
      if (platform::FileType(path) != platform::FILETYPE_FILE) Problem(file, "font " + ToUtf8(path) + " is missing");
    }
  }

  // A picture reference: a picture file that decodes, and with "|" a name its atlas lists.
  void CheckPicture(const String& reference, const std::string& where) {
    // Callers pass a path that is already expanded. Without a bar, find gives npos and substr
    // returns the whole reference.
    const size_t bar = reference.find(u'|');
    const String picture = reference.substr(0, bar);
    if (platform::FileType(picture) != platform::FILETYPE_FILE)
      return Problem(where, "picture " + ToUtf8(picture) + " is missing");
    // The upper-case key lets spellings that differ only in case share one decode. Missing files
    // return before this point and are never remembered.
    const std::string key = ToUtf8(platform::ToUpper(picture));
    auto known = decoded_.find(key);
    if (known == decoded_.end())
      known = decoded_.emplace(key, !platform::LoadImageFile(picture).Empty()).first;
    if (!known->second) return Problem(where, "picture " + ToUtf8(picture) + " does not decode");
    if (bar == String::npos) return;
    // Both sides are trimmed and upper-cased, so "Dot.png| stem" finds the atlas entry "Stem".
    const String name = platform::ToUpper(platform::Trim(reference.substr(bar + 1)));
    const size_t dot = picture.rfind(u'.');
    const String base = dot == String::npos ? picture : picture.substr(0, dot);
    if (platform::FileType(base + u".xml") == platform::FILETYPE_FILE)
      return Problem(where, "the lint reads only \".txt\" atlases; " + ToUtf8(base) + ".xml is not checked");
    String text;
    if (!platform::LoadText(base + u".txt", text))
      return Problem(where, "sub-image " + ToUtf8(name) + " named, but " + ToUtf8(picture) + " has no atlas");
    const std::vector<String> lines = SplitToArray(platform::Trim(text), u"\n");
    for (size_t i = 1; i < lines.size(); i += 5)
      if (platform::ToUpper(platform::Trim(lines[i])) == name) return;
    Problem(where, "atlas of " + ToUtf8(picture) + " lists no sub-image " + ToUtf8(name));
  }

  // The pictures and game-object files an object block names, with its children's.
  void CheckObjectReferences(const Ref<TBlockFile>& block, const String& screenFolder, const String& eiFolder,
                             const std::string& file) {
    // MyType 1 marks an entry; other children are blocks. Entry names are compared in lower case
    // and block names in upper case, although the files write "Url" and "Object".
    for (const Ref<TBlockFile>& child : block->SubFiles) {
      if (!child) continue;
      if (child->MyType == 1) {
        const String value = child->GetString(0);
        if (child->name == u"url" && !value.empty()) {
          // In the folder Screen, "Gone.png" becomes "DataFolder/Screen/Gone.png", while
          // "[BDIR]Pics/Dot.png" gets no folder put before it.
          const bool asGiven = StartsWith(value, u"[BDIR]") || StartsWith(value, u"zip::");
          CheckPicture(ExpandPath(asGiven ? value : screenFolder + value), file);
        } else if (child->name == u"packdata" && child->GetSize() > 0) {
          // The last value is the picture reference; the size test keeps the index from falling
          // below zero.
          CheckPicture(ExpandPath(child->GetString(child->GetSize() - 1)), file);
        } else if (child->name == u"load" && !value.empty()) {
          const String path = ExpandPath(eiFolder + value);
          if (platform::FileType(path) != platform::FILETYPE_FILE)
            Problem(file, "game-object file " + ToUtf8(path) + " is missing");
        }
      } else if (child->name == u"OBJECT") {
        // Nested objects resolve their names against the same two folders as the outermost one.
        CheckObjectReferences(child, screenFolder, eiFolder, file);
      }
    }
  }

  void LintSplash(const std::string& file, const Ref<TBlockFile>& root) {
    const String folder = FromUtf8(fs::path(file).parent_path().generic_string() + "/");
    const std::vector<Ref<TBlockFile>> splashes = GetChildBlocks(root, u"Splash");
    // A file that could not be read arrives as an empty block and gets this problem too.
    if (splashes.empty()) Problem(file, "lists no logo");
    for (const Ref<TBlockFile>& splash : splashes) {
      const String url = BlockGetString(splash, u"Url");
      if (url.empty()) Problem(file, "a logo has no \"Url\"");
      else CheckPicture(folder + url, file);
      if (!BlockExists(splash, u"Time")) Problem(file, "a logo has no \"Time\"");
    }
  }

  // The diary's pictures: a hundred records of rows, cols (1 to 25) and their cells, 32-bit
  // little-endian, and nothing after them.
  void LintLevelPics(const std::string& file) {
    std::string bytes;
    if (!platform::ReadFileBytes(FromUtf8(file), bytes)) return Problem(file, "cannot be read");
    size_t at = 0;
    auto next = [&](int32_t& v) {
      // at never passes the end, so the subtraction cannot wrap.
      if (bytes.size() - at < 4) return false;
      uint32_t u = 0;
      // Shifting byte by byte gives the same number on any host, and the unsigned char cast stops
      // bytes from 0x80 up from being sign-extended. The bytes 1A 00 00 00 give 26.
      for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
      v = static_cast<int32_t>(u);
      at += 4;
      return true;
    };
    for (int k = 0; k < 100; ++k) {
      int32_t rows = 0, cols = 0;
      if (!next(rows) || !next(cols)) return Problem(file, "ends before record " + std::to_string(k + 1));
      // This has to precede the product below: it rules out negative sizes and holds a record to
      // 625 cells.
      if (rows < 1 || rows > 25 || cols < 1 || cols > 25)
        return Problem(file, "record " + std::to_string(k + 1) + " is " + std::to_string(rows) + " x " + std::to_string(cols));
      // Compares whole cells left. In a 10-byte file with a 1 x 1 record, 2 bytes remain after the
      // header, 2 / 4 is 0, and 0 < 1 reports the cut.
      if ((bytes.size() - at) / 4 < static_cast<size_t>(rows * cols))
        return Problem(file, "ends inside record " + std::to_string(k + 1));
      at += static_cast<size_t>(rows * cols) * 4;
    }
    if (at != bytes.size()) Problem(file, "holds more than the hundred records");
  }

  // The more-games package's description: its header first, and every picture it names beside it.
  void LintLauncherPackage(const std::string& file) {
    std::vector<String> lines;
    if (!platform::ReadLines(FromUtf8(file), lines) || lines.empty() || lines[0] != u"<HEADER>") {
      Problem(file, "does not start with \"<HEADER>\"");
      return;
    }
    const String folder = FromUtf8(fs::path(file).parent_path().generic_string() + "/");
    // The rfind call with position 0 is a prefix test, and substr(4) drops "GFX|".
    for (const String& line : lines)
      if (line.rfind(u"GFX|", 0) == 0) CheckPicture(folder + line.substr(4), file);
  }

  // The order of the branches matters: Graphics.ini and Classes.txt in the App folder must be
  // taken as block files before the general ".ini" and ".txt" branches, and Music files before
  // other ".ogg" files. A new kind of file needs a branch here, or the last one reports it.
  void LintFile(const std::string& file) {
    const std::string name = fs::path(file).filename().string();
    const bool inApp = StartsWith(FromUtf8(file), AppDataFolder);
    const bool isConfigBlockFile =
        inApp && (name == "Graphics.ini" || name == "Settings.ini" || name == "Classes.txt" || name == "FoldersList.txt");
    if (EndsWithNoCase(file, ".BlockFile") || EndsWithNoCase(file, ".AppScreen") ||
        EndsWithNoCase(file, ".GameObject") || isConfigBlockFile || EndsWithNoCase(file, ".ml") ||
        name == "RGBS.txt" || name == "LevelsPositions.txt" || name == "Blocks.dat") {
      const Ref<TBlockFile> root = LintBlockFile(file);
      const String folder = FromUtf8(fs::path(file).parent_path().generic_string() + "/");
      if (EndsWithNoCase(file, ".AppScreen")) {
        CheckObjectReferences(root, folder, String(), file);
        // The screen rules take the raw text as well as the parsed tree, so the file is read
        // again.
        String raw;
        if (platform::LoadText(FromUtf8(file), raw))
          for (const std::string& broken : CheckScreenFileRules(ToUtf8(raw), root)) Problem(file, broken);
      } else if (EndsWithNoCase(file, ".GameObject")) {
        // A game object is no screen: its pictures stand as written, its "Load"s beside it.
        CheckObjectReferences(root, String(), folder, file);
      } else if (name == "Splash.BlockFile") {
        LintSplash(file, root);
      } else if (inApp && name == "Classes.txt") {
        LintClasses(file, root);
      }
    } else if (EndsWithNoCase(file, ".ini")) {
      LintIni(file);
    } else if (inApp && name == "ParticlesList.txt") {
      LintParticlesList(file);
    } else if (name == "TaggedTexts.txt") {
      LintTaggedTexts(file);
    } else if (EndsWithNoCase(file, ".txt")) {
      LintTextFile(file);
    } else if (name == "launcher.dat") {
      LintLauncherPackage(file);
    } else if (EndsWithNoCase(file, ".png") || EndsWithNoCase(file, ".jpg")) {
      CheckPicture(FromUtf8(file), file);
    } else if (name == "LevelPics.dat") {
      LintLevelPics(file);
    } else if (inApp && EndsWithNoCase(file, ".ogg") && fs::path(file).parent_path().filename() == "Music") {
      // Music streams, so it may run longer than a sound decoded whole.
      std::string bytes;
      if (!platform::ReadFileBytes(FromUtf8(file), bytes) || !platform::DecodeAudioSample(bytes, file, kLongestMusicSeconds))
        Problem(file, "does not decode");
    } else if (EndsWithNoCase(file, ".ogg") || EndsWithNoCase(file, ".wav")) {
      if (!platform::LoadAudioSample(FromUtf8(file))) Problem(file, "does not decode");
    } else if (!EndsWithNoCase(file, ".ttf") && !EndsWithNoCase(file, ".svg")) {  // SVGs: the pictures' sources
      Problem(file, "is of a kind no reader of the game takes");
    }
  }

private:
  // Upper-cased picture path to whether it decoded; a failure is kept too, so each later reference
  // to that picture is reported without another decode.
  std::map<std::string, bool> decoded_;
};

}  // namespace

std::vector<std::string> LintDataFolder(const fs::path& workFolder) {
  // Has to come before the first change to the working folder or the globals, since it saves them
  // when constructed.
  FolderState keep;
  Linter lint;
  std::error_code ec;
  fs::current_path(workFolder, ec);
  // The relative name is looked up in the folder just entered, so ec is tested first.
  if (ec || !fs::is_directory("DataFolder")) {
    lint.Problem(workFolder.string(), "holds no folder DataFolder");
    return lint.problems;
  }
  // The folders as the game lays them out: screens lie in the base folder.
  BaseDir = u"DataFolder/";
  // Relative like the paths the directory walk gives, so LintFile can tell App files by comparing
  // the start of the path.
  AppDataFolder = BaseDir + u"App/";
  ScreensFolder = BaseDir;
  LocalFolder = BaseDir + u"Local/en/";
  FontsFolder = AppDataFolder;
  // The path macros, as the folders' set-up reads them.
  std::vector<Ref<TAppPath>> macros;
  // The list is optional; without it the macros are replaced by an empty list, so none set by
  // earlier code reach the checks.
  if (platform::FileType(AppDataFolder + u"FoldersList.txt") == platform::FILETYPE_FILE) {
    String text;
    platform::LoadText(AppDataFolder + u"FoldersList.txt", text);
    for (const Ref<TBlockFile>& entry : GetChildEntries(ParseBlockText(text, u""), u"Path"))
      macros.push_back(CreateAppPath(entry->GetString(0), entry->GetString(1)));
  }
  AppPaths() = macros;

  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator("DataFolder"))
    if (entry.is_regular_file()) files.push_back(entry.path().generic_string());
  // Directory order is unspecified; sorting gives the problems the same order on each run.
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) lint.LintFile(file);
  return lint.problems;
}

}  // namespace datalint
