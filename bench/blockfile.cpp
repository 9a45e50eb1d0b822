// Block-file throughput: parsing and writing a generated 10 MB text shaped like a screen file
// (nested object blocks with typed entries, components, fields and key lists), against libxml2
// building its tree from the same content written as XML (an element per block, a child element
// per entry holding its values as written, no blank text between elements). MB/s count each
// parser's own text (MBps, libxml2_MBps, in 10^6 bytes); "vs_libxml2" is libxml2's time over ours for
// the same content, so above 1 is faster than it.
// BM_LoadScreenFile does the same from files, as the game loads them.
// BM_LoadPeakMemory loads a 50 MB file in a forked child and reports its peak memory per byte.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/core/datafiles/BlockFile.h"
#include "platform/Files.h"

namespace {

std::string ScreenBytes(size_t targetBytes) {
  std::string s = "Data{\n\tType = 1\n\tFlags = 0, 0, 1\n\tMusic = \"[BDIR]Music/Title.ogg\"\n}\n";
  for (int i = 0; s.size() < targetBytes; ++i) {
    const std::string n = std::to_string(i);
    s += "Object{\n\tType = " + std::to_string(i % 40) + "\n\tBase = \"Button" + n + "\"\n";
    s += "\tLayers = 2, 3\n\tBlend = 3\n\tState = 1\n\tFlags = 1, 0, 0, 1\n";
    s += "\tPos = " + n + ".5000000, 240.000000\n\tScale = 1.00000000, 1.00000000\n\tisVisible = TRUE\n";
    s += "\tCollider{\n\t\tShape = 4, 0.000000000, 0.000000000, 128.000000, 64.0000000\n\t}\n";
    s += "\tAnimator{\n\t\tAnim{\n\t\t\tName = \"Show\"\n\t\t\tTime = 400\n";
    s += "\t\t\tTrack = \"0,0,0.5,1,0\", \"1,0,1,1,0\"\n\t\t}\n\t}\n";
    s += "\tFields{\n\t\tCaption = \"Start the game, please\"\n\t\tTarget = " + n + "\n\t}\n";
    s += "\tVars{\n\t\tVar = \"Alpha\", 0.0500000007, 0.0500000007, 1\n\t}\n}\n";
  }
  return s;
}

const String& Text() {
  static const String text = [] {
    const std::string s = ScreenBytes(10u << 20);
    return String(s.begin(), s.end());
  }();
  return text;
}

void AppendXmlEscaped(std::string& out, StringView text) {
  for (char16_t c : text) {
    switch (c) {
      case u'<': out += "&lt;"; break;
      case u'>': out += "&gt;"; break;
      case u'&': out += "&amp;"; break;
      default: out += static_cast<char>(c); break;
    }
  }
}

void AppendXml(std::string& out, const TBlockFile& node) {
  for (const auto& child : node.SubFiles) {
    const std::string name = platform::ToUtf8(child->name);
    out += '<' + name + '>';
    if (child->MyType == 0) {
      AppendXml(out, *child);
    } else {
      for (size_t i = 0; i < child->Value.size(); ++i) {
        if (i) out += ", ";
        AppendXmlEscaped(out, child->Value[i]);
      }
    }
    out += "</" + name + '>';
  }
}

const std::string& Xml() {
  static const std::string xml = [] {
    Ref<TBlockFile> root = ParseBlockText(Text(), u"bench.AppScreen");
    // The content is ASCII, so libxml2 reads it as UTF-8 without converting it.
    std::string out = "<?xml version=\"1.0\"?><SCREEN>";
    AppendXml(out, *root);
    return out + "</SCREEN>";
  }();
  return xml;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each round parses our text and then, outside the timing, libxml2's, so that both see the same
// load on the machine. Both trees are freed inside their timings.
void BM_ParseScreenFile(benchmark::State& state) {
  const String& text = Text();
  const std::string& xml = Xml();
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    {
      Ref<TBlockFile> root = ParseBlockText(text, u"bench.AppScreen");
      benchmark::DoNotOptimize(root.Get());
    }
    ours += SecondsSince(start);
    state.PauseTiming();
    start = std::chrono::steady_clock::now();
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "bench.xml", nullptr, XML_PARSE_NONET);
    if (!doc) state.SkipWithError("libxml2 failed");
    xmlFreeDoc(doc);
    theirs += SecondsSince(start);
    state.ResumeTiming();
  }
  const double rounds = static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["MBps"] = static_cast<double>(text.size()) * rounds / ours / 1e6;
  state.counters["libxml2_MBps"] = static_cast<double>(xml.size()) * rounds / theirs / 1e6;
  state.counters["vs_libxml2"] = theirs / ours;
  state.SetLabel(std::to_string(text.size() >> 20) + " MB text, " + std::to_string(xml.size() >> 20) + " MB XML");
}
BENCHMARK(BM_ParseScreenFile)->Unit(benchmark::kMillisecond);

// What SaveBlockFile does before it hands the bytes to the file write: the tree written as the
// file's 8-bit bytes into the buffer it keeps between saves. MBps counts those bytes.
void BM_WriteScreenFile(benchmark::State& state) {
  Ref<TBlockFile> root = ParseBlockText(Text(), u"bench.AppScreen");
  std::string written;  // kept between rounds, as SaveBlockFile keeps its buffer between saves
  size_t bytes = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    BlockFileBytes(*root, written);
    benchmark::DoNotOptimize(written.data());
    bytes = written.size();
    seconds += SecondsSince(start);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["MBps"] = static_cast<double>(bytes) * static_cast<double>(state.iterations()) / seconds / 1e6;
}
BENCHMARK(BM_WriteScreenFile)->Unit(benchmark::kMillisecond);

// A file of those bytes in /tmp, removed with the object.
struct TempFile {
  explicit TempFile(const std::string& bytes) {
    const int fd = mkstemp(path);
    ok = fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (fd >= 0) close(fd);
  }
  ~TempFile() { std::remove(path); }
  char path[32] = "/tmp/bench_blockfile_XXXXXX";
  bool ok = false;
};

// The game's loading path: LoadBlockFile of the screen text from a file, against libxml2's
// xmlReadFile of the XML file beside it; both trees are freed inside their timings.
void BM_LoadScreenFile(benchmark::State& state) {
  const String& text = Text();
  const TempFile ours(std::string(text.begin(), text.end()));
  const TempFile theirs(Xml());
  if (!ours.ok || !theirs.ok) {
    state.SkipWithError("cannot write the files");
    return;
  }
  const String path = platform::FromUtf8(ours.path);
  double oursSeconds = 0, theirsSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    {
      Ref<TBlockFile> root = LoadBlockFile(path);
      benchmark::DoNotOptimize(root.Get());
    }
    oursSeconds += SecondsSince(start);
    state.PauseTiming();
    start = std::chrono::steady_clock::now();
    xmlDocPtr doc = xmlReadFile(theirs.path, nullptr, XML_PARSE_NONET);
    if (!doc) state.SkipWithError("libxml2 failed");
    xmlFreeDoc(doc);
    theirsSeconds += SecondsSince(start);
    state.ResumeTiming();
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["MBps"] = static_cast<double>(text.size()) * rounds / oursSeconds / 1e6;
  state.counters["libxml2_MBps"] = static_cast<double>(Xml().size()) * rounds / theirsSeconds / 1e6;
  state.counters["vs_libxml2"] = theirsSeconds / oursSeconds;
}
BENCHMARK(BM_LoadScreenFile)->Unit(benchmark::kMillisecond);

long StatusKiB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string k = std::string(key) + ":";
  while (std::getline(status, line))
    if (line.rfind(k, 0) == 0) return std::atol(line.c_str() + k.size());
  return -1;
}

// LoadBlockFile of a 50 MB file in a child: the growth of its resident memory up to the peak,
// per byte of the file.
void BM_LoadPeakMemory(benchmark::State& state) {
  char path[] = "/tmp/bench_blockfile_XXXXXX";
  const int fd = mkstemp(path);
  const std::string bytes = ScreenBytes(50u << 20);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    state.SkipWithError("cannot write the file");
    return;
  }
  close(fd);
  double perByte = 0;
  for (auto _ : state) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) break;
    const pid_t pid = fork();
    if (pid == 0) {
      close(pipeFds[0]);
      // Resets the peak to the current resident size.
      std::ofstream("/proc/self/clear_refs") << "5";
      const long before = StatusKiB("VmRSS");
      Ref<TBlockFile> root = LoadBlockFile(platform::FromUtf8(path));
      const long peak = StatusKiB("VmHWM");
      const double ratio = (static_cast<double>(peak - before) * 1024.0) / static_cast<double>(bytes.size());
      if (write(pipeFds[1], &ratio, sizeof ratio) != sizeof ratio) _exit(1);
      _exit(root->SubFiles.empty() ? 1 : 0);
    }
    close(pipeFds[1]);
    if (read(pipeFds[0], &perByte, sizeof perByte) != sizeof perByte) state.SkipWithError("child failed");
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  std::remove(path);
  state.counters["peak_bytes_per_byte"] = perByte;
  state.SetLabel(std::to_string(bytes.size() >> 20) + " MB file");
}
BENCHMARK(BM_LoadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
