// Draws the world map: one tall landscape of twenty regions, one a stage, with the road through
// the level spots of "map/LevelsPositions.txt", rendered with rsvg-convert
// (the one the build found, given by its path) into horizontal strips "Map/Strip-<n>.png", one a
// region, each from its own small SVG. The journey starts at the foot of the map, where the first
// visit's glide ends: the bottom strip is the first stage's region, the top one the last's. The
// mini-game spots of the map's screen file are kept clear of trees and rocks.
//   MakeMapArt <rsvg-convert> <LevelsPositions.txt> <Map.AppScreen> <folder for the strips' SVGs> <DataFolder>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Reads the level spots and the mini-game spots and stops unless their counts are exact.
// MakePieces turns them once into SVG text in whole-map coordinates: a shared head, the road, and
// for each region one layer under the road and one over it. StripSvg joins the pieces a strip
// needs and lets the viewBox cut out its window, and Render passes the finished files to the
// converter. Regions are listed by stage but strips count from the top, and RegionOfStrip turns
// that order round. All random places come from one Lcg in MakePieces, so a draw added or removed
// shifts whatever is placed after it.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Map units are also output pixels. The river, the lake and the night sky have 1920 and 960
// written into their shapes, so they do not follow a change here.
constexpr int kWidth = 1920;
// Must match the number of entries in Regions(), which is indexed by it.
constexpr int kRegions = 20;
// The features are placed by fixed offsets within a region of this height; the bay's middle, for
// one, is written as 325.
constexpr int kRegionHeight = 650;
constexpr int kHeight = kRegions * kRegionHeight;

// A place in whole-map coordinates, with y growing downward from the top strip to the foot of the
// map.
struct Point {
  double x = 0, y = 0;
};

// The decorations a stage's region is dressed in, and its ground colours (top and bottom of its gradient,
// and the hills' shade).
struct Region {
  const char* ground;
  // Fills the seven soft ellipses of the region at half opacity, so the ground shows through them.
  const char* hills;
  // Ids of symbols in kSymbols. One is picked at random per decoration, so a repeated name is a
  // weight: "pine", "pine", "rock" gives pines two times in three. It must not be empty, as the
  // pick divides by its size.
  std::vector<const char*> decor;
  const char* feature;  // "" or one of "lake", "river", "sea-left", "sea-right", "snow", "night"
};

// In the order of the stages, the first stage's first.
const std::vector<Region>& Regions() {
  // Built on the first call and kept, so the references that RegionOfStrip returns stay valid.
  // Strip 0 at the top takes entry 19, and strip 19 at the foot takes entry 0.
  static const std::vector<Region> regions = {
      {"#9fdc74", "#84c95c", {"flower", "flower", "bush", "tree"}, ""},
      {"#bcdc70", "#a3c95a", {"field", "house", "tree", "bush"}, ""},
      {"#7dc862", "#68b350", {"tree", "tree", "mushroom", "bush"}, ""},
      {"#86d28e", "#6fbf78", {"reed", "tree", "bush", "flower"}, "lake"},
      {"#a2d67e", "#8cc468", {"rock", "tree", "bush"}, "river"},
      {"#6aae60", "#579a50", {"pine", "pine", "rock"}, ""},
      {"#dcae5c", "#c9974a", {"autumn", "autumn", "mushroom", "bush"}, ""},
      {"#cfc870", "#bab25a", {"vine", "vine", "house", "autumn"}, ""},
      {"#f0d592", "#e2c07a", {"cactus", "rock", "cactus"}, ""},
      {"#e0a46c", "#c98a56", {"mesa", "rock", "cactus"}, ""},
      {"#dcca72", "#c9b45e", {"acacia", "bush", "rock"}, ""},
      {"#48b474", "#389c60", {"palm", "fern", "fern", "flower"}, ""},
      {"#86a664", "#6f9052", {"reed", "mushroom", "pond", "fern"}, ""},
      {"#f2dea0", "#e6cc86", {"palm", "shell", "rock"}, "sea-right"},
      {"#acd08e", "#96bc78", {"rock", "bush", "house"}, "sea-left"},
      {"#a0ae90", "#8a9a7c", {"rock", "pine", "mountain"}, ""},
      {"#c2c7ca", "#aab0b4", {"mountain", "mountain", "rock"}, ""},
      {"#eaf2f8", "#d2e2ee", {"snowpine", "snowpine", "rock"}, "snow"},
      {"#d4eaf6", "#bcdcee", {"crystal", "snowpine", "igloo"}, "snow"},
      {"#485a9c", "#3a4a88", {"star", "star", "tower", "cloud"}, "night"},
  };
  return regions;
}

// The shapes the regions use, each drawn around (0, 0) with its foot at y 0.
const char* kSymbols = R"svg(
<symbol id="tree" overflow="visible"><ellipse cx="0" cy="0" rx="30" ry="9" fill="#000" opacity="0.18"/><rect x="-6" y="-34" width="12" height="34" fill="#7a4e2a"/><circle cx="0" cy="-58" r="32" fill="#3f9a45"/><circle cx="-14" cy="-66" r="16" fill="#5cbf5a"/></symbol>
<symbol id="autumn" overflow="visible"><ellipse cx="0" cy="0" rx="30" ry="9" fill="#000" opacity="0.18"/><rect x="-6" y="-34" width="12" height="34" fill="#6e4322"/><circle cx="0" cy="-58" r="32" fill="#d8612a"/><circle cx="-12" cy="-66" r="16" fill="#f2a13a"/></symbol>
<symbol id="pine" overflow="visible"><ellipse cx="0" cy="0" rx="26" ry="8" fill="#000" opacity="0.18"/><rect x="-5" y="-18" width="10" height="18" fill="#6b4424"/><path d="M0 -110 L30 -50 H14 L36 -16 H-36 L-14 -50 H-30Z" fill="#2f7a45"/><path d="M0 -110 L-30 -50 H-14 L-36 -16 H0Z" fill="#3f9455"/></symbol>
<symbol id="snowpine" overflow="visible"><ellipse cx="0" cy="0" rx="26" ry="8" fill="#6a8aa8" opacity="0.25"/><rect x="-5" y="-18" width="10" height="18" fill="#6b4424"/><path d="M0 -110 L30 -50 H14 L36 -16 H-36 L-14 -50 H-30Z" fill="#3a7a62"/><path d="M0 -110 L16 -78 Q0 -70 -16 -78Z M-20 -50 Q0 -42 20 -50 L30 -34 Q0 -26 -30 -34Z" fill="#fff"/></symbol>
<symbol id="bush" overflow="visible"><ellipse cx="0" cy="0" rx="30" ry="7" fill="#000" opacity="0.15"/><circle cx="-14" cy="-14" r="16" fill="#4ea54a"/><circle cx="12" cy="-16" r="18" fill="#5cb855"/><circle cx="0" cy="-26" r="15" fill="#6cc862"/></symbol>
<symbol id="flower" overflow="visible"><path d="M0 0 V-22" stroke="#3f8a3a" stroke-width="3"/><g fill="#fff"><circle cx="0" cy="-30" r="6"/><circle cx="8" cy="-24" r="6"/><circle cx="-8" cy="-24" r="6"/><circle cx="5" cy="-16" r="6"/><circle cx="-5" cy="-16" r="6"/></g><circle cx="0" cy="-23" r="5" fill="#f5c02a"/><g transform="translate(18,4)"><path d="M0 0 V-16" stroke="#3f8a3a" stroke-width="3"/><circle cx="0" cy="-20" r="7" fill="#e8508a"/><circle cx="0" cy="-20" r="3" fill="#fff3a0"/></g></symbol>
<symbol id="mushroom" overflow="visible"><rect x="-6" y="-20" width="12" height="20" rx="4" fill="#f6ecd8"/><path d="M-22 -18 Q0 -50 22 -18Z" fill="#d8402e"/><circle cx="-8" cy="-28" r="4" fill="#fff"/><circle cx="7" cy="-25" r="3" fill="#fff"/></symbol>
<symbol id="rock" overflow="visible"><ellipse cx="0" cy="0" rx="34" ry="8" fill="#000" opacity="0.18"/><path d="M-32 0 L-22 -26 L-4 -36 L18 -30 L32 0Z" fill="#8c8a86"/><path d="M-4 -36 L18 -30 L32 0 L8 0Z" fill="#a9a6a0"/></symbol>
<symbol id="house" overflow="visible"><ellipse cx="0" cy="0" rx="42" ry="9" fill="#000" opacity="0.18"/><rect x="-30" y="-44" width="60" height="44" fill="#f4e2c2"/><path d="M-38 -42 L0 -76 L38 -42Z" fill="#c24e32"/><rect x="-8" y="-24" width="16" height="24" fill="#7a4e2a"/><rect x="12" y="-36" width="12" height="12" fill="#8ad0f0"/></symbol>
<symbol id="field" overflow="visible"><g transform="skewX(-20)"><rect x="-70" y="-60" width="140" height="60" fill="#e2c860"/><path d="M-70 -48 H70 M-70 -36 H70 M-70 -24 H70 M-70 -12 H70" stroke="#c9a840" stroke-width="4"/></g></symbol>
<symbol id="vine" overflow="visible"><path d="M-60 0 H60" stroke="#6e4a2a" stroke-width="4"/><g fill="#5a9a3a"><circle cx="-48" cy="-10" r="10"/><circle cx="-24" cy="-12" r="10"/><circle cx="0" cy="-10" r="10"/><circle cx="24" cy="-12" r="10"/><circle cx="48" cy="-10" r="10"/></g><g fill="#7a3a8a"><circle cx="-36" cy="-2" r="5"/><circle cx="12" cy="-2" r="5"/><circle cx="36" cy="-3" r="5"/></g></symbol>
<symbol id="cactus" overflow="visible"><ellipse cx="0" cy="0" rx="20" ry="6" fill="#000" opacity="0.18"/><path d="M-8 0 V-62 a8 8 0 0 1 16 0 V0Z M8 -30 h10 V-46 a6 6 0 0 1 12 0 V-24 h-22Z M-8 -22 h-10 V-38 a6 6 0 0 0 -12 0 V-16 h22Z" fill="#3f9a5a"/></symbol>
<symbol id="mesa" overflow="visible"><path d="M-90 0 L-70 -70 H60 L90 0Z" fill="#b8643a"/><path d="M-70 -70 H60 L66 -56 H-74Z" fill="#d88a56"/><path d="M-80 -30 H80" stroke="#a2532e" stroke-width="4"/></symbol>
<symbol id="acacia" overflow="visible"><ellipse cx="0" cy="0" rx="40" ry="8" fill="#000" opacity="0.18"/><path d="M-3 0 L-2 -40 L-20 -60 M0 -40 L18 -62" stroke="#6e4a2a" stroke-width="7" fill="none"/><ellipse cx="0" cy="-68" rx="58" ry="14" fill="#6a9a3a"/></symbol>
<symbol id="palm" overflow="visible"><ellipse cx="0" cy="0" rx="26" ry="7" fill="#000" opacity="0.18"/><path d="M0 0 Q6 -50 -4 -100" stroke="#8a6a3a" stroke-width="10" fill="none"/><g fill="#2f9a4a"><path d="M-4 -100 Q-40 -116 -66 -86 Q-36 -100 -4 -96Z"/><path d="M-4 -100 Q30 -122 62 -92 Q30 -104 -4 -96Z"/><path d="M-4 -100 Q-20 -130 -50 -132 Q-20 -118 -4 -98Z"/><path d="M-4 -100 Q20 -134 46 -130 Q18 -120 -4 -98Z"/></g></symbol>
<symbol id="fern" overflow="visible"><g fill="#2e8a4a"><path d="M0 0 Q-40 -20 -50 -60 Q-20 -30 0 0Z"/><path d="M0 0 Q40 -20 50 -60 Q20 -30 0 0Z"/><path d="M0 0 Q-8 -40 0 -74 Q8 -40 0 0Z"/></g></symbol>
<symbol id="reed" overflow="visible"><g stroke="#5a7a3a" stroke-width="4"><path d="M-10 0 V-50 M0 0 V-64 M10 0 V-46"/></g><g fill="#7a4e2a"><rect x="-14" y="-62" width="8" height="18" rx="4"/><rect x="-4" y="-78" width="8" height="18" rx="4"/><rect x="6" y="-58" width="8" height="18" rx="4"/></g></symbol>
<symbol id="pond" overflow="visible"><ellipse cx="0" cy="-10" rx="70" ry="26" fill="#5a9aa0"/><ellipse cx="-10" cy="-14" rx="50" ry="14" fill="#7ab8bc"/><ellipse cx="30" cy="-12" rx="10" ry="5" fill="#6cc05a"/></symbol>
<symbol id="shell" overflow="visible"><path d="M-16 0 Q0 -34 16 0Z" fill="#f7b9a0" stroke="#d07a60" stroke-width="2"/><path d="M0 0 V-20 M-7 0 L-4 -16 M7 0 L4 -16" stroke="#d07a60" stroke-width="2"/></symbol>
<symbol id="mountain" overflow="visible"><path d="M-110 0 L-10 -150 L30 -110 L60 -140 L120 0Z" fill="#7e8794"/><path d="M-10 -150 L30 -110 L60 -140 L120 0 H20Z" fill="#9aa3ae"/><path d="M-10 -150 L-36 -110 L-16 -118 L2 -104 L14 -128 Z M60 -140 L44 -118 L60 -124 L76 -112Z" fill="#fff"/></symbol>
<symbol id="crystal" overflow="visible"><path d="M-20 0 L-26 -40 L-12 -70 L0 -40 Z" fill="#aee0f8" stroke="#7ab8dc" stroke-width="2"/><path d="M0 0 L-6 -56 L10 -96 L22 -52 L14 0Z" fill="#cdeefe" stroke="#7ab8dc" stroke-width="2"/></symbol>
<symbol id="igloo" overflow="visible"><path d="M-50 0 A50 46 0 0 1 50 0Z" fill="#f6fbff" stroke="#9cc4dc" stroke-width="3"/><path d="M-16 0 A16 20 0 0 1 16 0Z" fill="#6a8aa8"/><path d="M-46 -18 H46 M-34 -34 H34" stroke="#9cc4dc" stroke-width="2"/></symbol>
<symbol id="star" overflow="visible"><path d="M0 -16 L4 -4 16 0 4 4 0 16 -4 4 -16 0 -4 -4Z" fill="#fff6c0"/></symbol>
<symbol id="cloud" overflow="visible"><g fill="#fff" opacity="0.85"><ellipse cx="0" cy="-20" rx="70" ry="22"/><circle cx="-24" cy="-36" r="26"/><circle cx="20" cy="-42" r="30"/></g></symbol>
<symbol id="tower" overflow="visible"><rect x="-30" y="-120" width="60" height="120" fill="#c8c0d8"/><path d="M-40 -118 L0 -170 L40 -118Z" fill="#7a5ab0"/><rect x="-10" y="-40" width="20" height="40" rx="10" fill="#4a3a6a"/><rect x="-8" y="-94" width="16" height="22" rx="8" fill="#ffe08a"/></symbol>
)svg";

// Strip r (from the top) holds this stage's region.
const Region& RegionOfStrip(int r) { return Regions()[static_cast<size_t>(kRegions - 1 - r)]; }

// Cuts off the fraction and divides: 1299.9 is in strip 1 and 1300 in strip 2. The clamp keeps a
// place on or beyond the map's ends in the first or last strip, so 13000 gives 19 and not 20.
int StripOf(double y) { return std::clamp(static_cast<int>(y) / kRegionHeight, 0, kRegions - 1); }

// Where the screen file places its mini-game spots: the "State" of every "TBonusGameLevel" object.
std::vector<Point> ReadMiniGameSpots(const std::string& file) {
  // Works line by line with one flag: the type line of a mini-game object sets it, and the next
  // line with a State gives the place and clears it. A file that cannot be opened gives an empty
  // list, which main's count then refuses.
  std::vector<Point> spots;
  std::ifstream in(file);
  std::string line;
  bool inSpot = false;
  while (std::getline(in, line)) {
    if (line.find("\"TBonusGameLevel\"") != std::string::npos) {
      inSpot = true;
      continue;
    }
    const size_t at = line.find("State = \"");
    if (!inSpot || at == std::string::npos) continue;
    Point p;
    // The 9 is the length of the searched text up to and including its opening quote, so the scan
    // starts at the first number. Width and height after x and y are ignored.
    if (std::sscanf(line.c_str() + at + 9, "%lf,%lf", &p.x, &p.y) == 2) spots.push_back(p);
    // Cleared even if the numbers could not be read, so the State of a following object is not
    // taken for this spot.
    inSpot = false;
  }
  return spots;
}

// Takes an id, x and y, parted by spaces, after the first quote of a line; lines without a quote
// or without three numbers are passed over. The order of the lines is kept and matters: the road
// joins the spots in this order and every fifth one begins a stage.
std::vector<Point> ReadSpots(const std::string& file) {
  std::vector<Point> spots;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const size_t q = line.find('"');
    if (q == std::string::npos) continue;
    std::istringstream values(line.substr(q + 1));
    // Read only to step over it; the spots are not sorted by it.
    int id = 0;
    Point p;
    if (values >> id >> p.x >> p.y) spots.push_back(p);
  }
  return spots;
}

// A small generator of our own, so the map is the same on every build.
struct Lcg {
  // Unsigned, so the multiplication wraps at 32 bits in a defined way and gives the same row of
  // numbers on every platform with that size.
  unsigned state;
  // Returns a value from 0 up to but not including 1, so a product with a size stays below that
  // size. It uses bits 8 to 23, because the lowest bits of such a generator repeat after very few
  // steps.
  double Next() {
    state = state * 1103515245u + 12345u;
    return ((state >> 8) & 0xFFFF) / 65536.0;
  }
};

// Measures to the straight lines between the spots and not to the drawn curve, which bends away
// from them a little; callers therefore ask for more room than the road's half width of 20. With
// fewer than two spots it returns 1e9, so every place counts as far away.
double DistanceToRoad(const std::vector<Point>& road, double x, double y) {
  double best = 1e9;
  for (size_t i = 0; i + 1 < road.size(); ++i) {
    const Point a = road[i], b = road[i + 1];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = dx * dx + dy * dy;
    // The share of the way from a to b at which the point's foot falls. Two spots in the same
    // place have length 0, and t stays 0 to avoid dividing by it.
    double t = len > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len : 0;
    // Holds the foot on the segment. From (0, 0) to (10, 0) the point (13, 4) has t 1.3, cut to 1,
    // and its distance to the end is 5.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double px = a.x + t * dx - x, py = a.y + t * dy - y;
    best = std::min(best, std::sqrt(px * px + py * py));
  }
  return best;
}

// The road as a smooth curve through every spot (Catmull-Rom pieces written as cubic curves), so
// each spot stands on it, also where the road turns.
std::string RoadPath(const std::vector<Point>& spots) {
  std::ostringstream d;
  if (spots.empty()) return "";
  d << "M" << spots[0].x << " " << spots[0].y;
  const size_t n = spots.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    // At both ends of the road the missing neighbour is replaced by the end spot itself, so the
    // first and last pieces need no special case.
    const Point before = spots[i == 0 ? 0 : i - 1], a = spots[i], b = spots[i + 1], after = spots[std::min(n - 1, i + 2)];
    // Each control point lies a sixth of the line between a spot's two neighbours away from the
    // spot. For spots (0, 0), (60, 0), (120, 60) the first piece is "C10 0 40 -10 60 0" and the
    // next starts with control (80, 10). The points (40, -10) and (80, 10) mirror each other about
    // (60, 0), so the road has no kink there.
    d << " C" << a.x + (b.x - before.x) / 6 << " " << a.y + (b.y - before.y) / 6 << " " << b.x - (after.x - a.x) / 6 << " "
      << b.y - (after.y - a.y) / 6 << " " << b.x << " " << b.y;
  }
  return d.str();
}

// The map, cut where the strips are: what every strip shares (definitions, the ground and the
// road), and what each region draws under and over the road. A strip holds its own region and its
// two neighbours, so a tree across a strip's edge is drawn whole on both sides.
struct MapPieces {
  // Repeated in full in every strip, because each SVG is rendered alone and needs the symbols and
  // gradients it refers to.
  std::string head;
  std::string road;
  // One text per strip, counted from the top, but in whole-map coordinates, so neighbouring pieces
  // can be joined without moving them.
  std::vector<std::string> under, over;
};

// Runs in two passes over the regions, with the road's text made between them. Both passes draw
// from the same generator, so a change to the hills or features also moves the trees.
MapPieces MakePieces(const std::vector<Point>& spots, const std::vector<Point>& keepClear) {
  MapPieces pieces;
  pieces.under.resize(kRegions);
  pieces.over.resize(kRegions);
  std::ostringstream s;
  s << "<defs>\n";
  // Measured over the whole map and not over one strip, so the colours run on without a step from
  // one strip's picture to the next.
  s << "<linearGradient id=\"ground\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"" << kHeight << "\">\n";
  for (int r = 0; r < kRegions; ++r) {
    // A region keeps its plain colour from 120 below its top to 120 above its foot, and the 240
    // around each border blend into the next colour. For strip 0 the stops are 120 / 13000 and 530
    // / 13000, and strip 1 begins at 770 / 13000.
    const double top = (r * kRegionHeight + 120.0) / kHeight, bottom = ((r + 1) * kRegionHeight - 120.0) / kHeight;
    s << "<stop offset=\"" << top << "\" stop-color=\"" << RegionOfStrip(r).ground << "\"/><stop offset=\"" << bottom
      << "\" stop-color=\"" << RegionOfStrip(r).ground << "\"/>\n";
  }
  s << "</linearGradient>\n<radialGradient id=\"water\" cx=\"0.5\" cy=\"0.4\" r=\"0.6\"><stop offset=\"0\" "
       "stop-color=\"#8fd4f0\"/><stop offset=\"1\" stop-color=\"#4a9ad0\"/></radialGradient>\n";
  s << kSymbols << "</defs>\n";
  s << "<rect width=\"" << kWidth << "\" height=\"" << kHeight << "\" fill=\"url(#ground)\"/>\n";
  pieces.head = s.str();

  // A fixed seed: another number gives another map, but the same one on each build.
  Lcg rnd{20261215u};
  // Hills and the regions' own features, under the road.
  for (int r = 0; r < kRegions; ++r) {
    // A fresh stream for this region. It hides the outer one, whose text has already been copied
    // into the head.
    std::ostringstream s;
    const Region& region = RegionOfStrip(r);
    const double top = r * kRegionHeight;
    // Each hill takes four draws: x, y, width and height. Its centre is in the region, but it can
    // reach almost 110 up or down into the next one, which is why a strip also draws its
    // neighbours.
    for (int i = 0; i < 7; ++i)
      s << "<ellipse cx=\"" << static_cast<int>(rnd.Next() * kWidth) << "\" cy=\""
        << static_cast<int>(top + rnd.Next() * kRegionHeight) << "\" rx=\"" << static_cast<int>(160 + rnd.Next() * 220)
        << "\" ry=\"" << static_cast<int>(50 + rnd.Next() * 60) << "\" fill=\"" << region.hills
        << "\" opacity=\"0.5\"/>\n";
    const std::string feature = region.feature;
    // The darker ellipse is a little larger and forms the bank. The dressing pass below has the
    // same middle, 960 and top + 330, written into its test, so the lake cannot be moved here
    // alone.
    if (feature == "lake") {
      s << "<ellipse cx=\"960\" cy=\"" << top + 330 << "\" rx=\"230\" ry=\"110\" fill=\"#5aa86a\"/>"
        << "<ellipse cx=\"960\" cy=\"" << top + 326 << "\" rx=\"214\" ry=\"98\" fill=\"url(#water)\"/>"
        << "<path d=\"M860 " << top + 320 << " q20 -8 40 0 M990 " << top + 350 << " q20 -8 40 0\" stroke=\"#fff\" stroke-width=\"4\" fill=\"none\" opacity=\"0.7\"/>\n";
    } else if (feature == "river") {
      // One path stroked twice, 70 wide in dark and then 40 in light, which leaves 15 of darker
      // water along each bank. Both copies must stay the same.
      s << "<path d=\"M0 " << top + 80 << " C500 " << top + 40 << " 700 " << top + 600 << " 1100 " << top + 420 << " S1700 "
        << top + 200 << " 1920 " << top + 300 << "\" stroke=\"#4a9ad0\" stroke-width=\"70\" fill=\"none\"/>"
        << "<path d=\"M0 " << top + 80 << " C500 " << top + 40 << " 700 " << top + 600 << " 1100 " << top + 420 << " S1700 "
        << top + 200 << " 1920 " << top + 300 << "\" stroke=\"#8fd4f0\" stroke-width=\"40\" fill=\"none\"/>\n";
    } else if (feature == "sea-right" || feature == "sea-left") {
      const bool right = feature == "sea-right";
      const int edge = right ? 1560 : 360;
      const int far = right ? kWidth : 0;
      // A bay: its shore turns back to the map's side at both ends of the region, so the sea
      // never stops in a straight line where the next region begins.
      const int bulge = edge + (right ? -80 : 80);
      s << "<path d=\"M" << far << " " << top + 10 << " Q" << edge << " " << top + 10 << " " << edge << " " << top + 120 << " Q"
        << bulge << " " << top + 325 << " " << edge << " " << top + kRegionHeight - 120 << " Q" << edge << " "
        << top + kRegionHeight - 10 << " " << far << " " << top + kRegionHeight - 10
        << "Z\" fill=\"#4aa6d8\" stroke=\"#f8efd0\" stroke-width=\"18\"/>\n";
      // Each wave mark takes two draws on either side, one for x and one for y, so a left and a
      // right sea use up the same share of the random row.
      for (int i = 0; i < 6; ++i) {
        const int wx = right ? 1640 + static_cast<int>(rnd.Next() * 220) : 30 + static_cast<int>(rnd.Next() * 250);
        s << "<path d=\"M" << wx << " " << static_cast<int>(top + 60 + rnd.Next() * 520)
          << " q14 -10 28 0 t28 0\" stroke=\"#d6f0ff\" stroke-width=\"4\" fill=\"none\"/>\n";
      }
    } else if (feature == "snow") {
      // Three draws a dot; the radius is a whole number from 2 to 5.
      for (int i = 0; i < 40; ++i)
        s << "<circle cx=\"" << static_cast<int>(rnd.Next() * kWidth) << "\" cy=\"" << static_cast<int>(top + rnd.Next() * kRegionHeight)
          << "\" r=\"" << 2 + static_cast<int>(rnd.Next() * 4) << "\" fill=\"#fff\" opacity=\"0.9\"/>\n";
    } else if (feature == "night") {
      // The second circle has the night region's ground colour and covers part of the first, which
      // leaves a crescent. It must be changed together with that region's entry in Regions().
      s << "<circle cx=\"1680\" cy=\"" << top + 140 << "\" r=\"60\" fill=\"#fff6d0\"/><circle cx=\"1704\" cy=\"" << top + 124
        << "\" r=\"54\" fill=\"#485a9c\"/>\n";
      s << "<path d=\"M0 " << top + 90 << " Q480 " << top + 10 << " 960 " << top + 110 << " T1920 " << top + 60
        << "\" stroke=\"#7af0c0\" stroke-width=\"40\" fill=\"none\" opacity=\"0.2\"/>\n";
    }
    pieces.under[r] = s.str();
  }

  // The road, with a border, the sand and stitches down its middle.
  const std::string road = RoadPath(spots);
  std::ostringstream roadText;
  auto& s2 = roadText;
  // The same path is stroked three times and the widest must come first. The 30 of sand over the
  // 40 of border leaves 5 showing on each side, and the dashed line lies on top.
  s2 << "<path d=\"" << road << "\" fill=\"none\" stroke=\"#6e4a26\" stroke-width=\"40\" stroke-linecap=\"round\" stroke-linejoin=\"round\" opacity=\"0.55\"/>\n";
  s2 << "<path d=\"" << road << "\" fill=\"none\" stroke=\"#f2deb0\" stroke-width=\"30\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n";
  s2 << "<path d=\"" << road << "\" fill=\"none\" stroke=\"#c89a5a\" stroke-width=\"4\" stroke-dasharray=\"14 12\"/>\n";
  pieces.road = roadText.str();

  // The regions' dressing, clear of the road and of the mini-game spots.
  for (int r = 0; r < kRegions; ++r) {
    std::ostringstream s;
    const Region& region = RegionOfStrip(r);
    const double top = r * kRegionHeight;
    // Kept as a list instead of being drawn at once, since new places are checked against it and
    // it is sorted before drawing.
    std::vector<Point> placed;
    int tries = 0;
    // Ends at 26 decorations or after 600 tries, so a region with little free room gets fewer
    // instead of looping for ever.
    while (placed.size() < 26 && tries++ < 600) {
      // The point is the decoration's foot. Braces are evaluated from left to right, so x takes
      // its draw before y; with a plain function call that order would not be fixed.
      const Point p{40 + rnd.Next() * (kWidth - 80), top + 50 + rnd.Next() * (kRegionHeight - 60)};
      // The shapes rise from their foot, so a second point 50 higher is tested as well. Without it
      // a tree could stand below the road and cover it with its crown.
      if (DistanceToRoad(spots, p.x, p.y) < 95 || DistanceToRoad(spots, p.x, p.y - 50) < 80) continue;
      bool crowded = false;
      // Feet stay at least 110 apart within a region. Those of the neighbouring regions are not
      // compared.
      for (const Point& q : placed) crowded = crowded || std::hypot(q.x - p.x, q.y - p.y) < 110;
      // Keeps a box of 340 by 300 around each mini-game spot free of feet, whichever region the
      // spot lies in.
      for (const Point& q : keepClear) crowded = crowded || (std::abs(q.x - p.x) < 170 && std::abs(q.y - p.y) < 150);
      // A box that is 30 wider than the lake's bank on every side.
      if (region.feature == std::string("lake")) crowded = crowded || (std::abs(p.x - 960) < 260 && std::abs(p.y - top - 330) < 140);
      if (region.feature == std::string("sea-right")) crowded = crowded || p.x > 1480;
      if (region.feature == std::string("sea-left")) crowded = crowded || p.x < 440;
      if (crowded) continue;
      placed.push_back(p);
    }
    // Drawn from the back (top) down, so nearer ones overlap those behind.
    std::sort(placed.begin(), placed.end(), [](const Point& a, const Point& b) { return a.y < b.y; });
    for (const Point& p : placed) {
      // Next stays below 1, so the index is already in range and the remainder is only a guard.
      // With four entries 0.74 gives index 2.
      const char* kind = region.decor[static_cast<size_t>(rnd.Next() * region.decor.size()) % region.decor.size()];
      // From 0.8 to just under 1.3 times the symbol's size, growing from the foot, which stays
      // where it was placed.
      const double scale = 0.8 + rnd.Next() * 0.5;
      s << "<use xlink:href=\"#" << kind << "\" transform=\"translate(" << static_cast<int>(p.x) << " " << static_cast<int>(p.y)
        << ") scale(" << scale << ")\"/>\n";
    }
    pieces.over[r] = s.str();
  }

  // A signpost with the stage's number beside the first spot of every stage.
  for (int stage = 0; stage < kRegions && static_cast<size_t>(stage * 5) < spots.size(); ++stage) {
    std::ostringstream s;
    // Five spots belong to a stage, so stage 0 takes spot 0 and stage 3 takes spot 15.
    const Point p = spots[stage * 5];
    // The post goes to the outer side of the spot, to the left in the map's left half and to the
    // right otherwise, and 34 lower. A spot at (400, 12000) has its post at (304, 12034).
    const int sx = static_cast<int>(p.x + (p.x < kWidth / 2 ? -96 : 96)), sy = static_cast<int>(p.y + 34);
    s << "<g transform=\"translate(" << sx << " " << sy << ")\"><rect x=\"-4\" y=\"-40\" width=\"8\" height=\"40\" fill=\"#6e4a26\"/>"
      << "<rect x=\"-30\" y=\"-72\" width=\"60\" height=\"38\" rx=\"6\" fill=\"#b07a40\" stroke=\"#6e4a26\" stroke-width=\"3\"/>"
      << "<text x=\"0\" y=\"-43\" text-anchor=\"middle\" font-family=\"DejaVu Sans\" font-weight=\"bold\" font-size=\"26\" fill=\"#fff6e0\">"
      << stage + 1 << "</text></g>\n";
    // Chosen by where the spot really lies and not by the stage's number. Appending after the
    // dressing puts the post in front of the region's trees.
    pieces.over[StripOf(p.y)] += s.str();
  }
  return pieces;
}

// Strip r: its own window onto the map, holding only what may reach into it.
std::string StripSvg(const MapPieces& pieces, int r) {
  // Width and height equal those of the viewBox, so nothing is scaled. Strip 2 has the window "0
  // 1300 1920 650".
  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
                  std::to_string(kWidth) + "\" height=\"" + std::to_string(kRegionHeight) + "\" viewBox=\"0 " +
                  std::to_string(r * kRegionHeight) + " " + std::to_string(kWidth) + " " + std::to_string(kRegionHeight) +
                  "\">\n" + pieces.head;
  // One neighbour on each side is enough, as no hill or decoration reaches a whole region's
  // height. At the map's ends the bounds shrink, so strip 0 takes only 0 and 1. This loop is apart
  // from the one for the upper layer so that all ground lies under the road, also that of the
  // neighbours.
  for (int n = std::max(0, r - 1); n <= std::min(kRegions - 1, r + 1); ++n) s += pieces.under[n];
  s += pieces.road;
  // From the top region down, which carries the rule that nearer things cover those behind across
  // the regions' borders.
  for (int n = std::max(0, r - 1); n <= std::min(kRegions - 1, r + 1); ++n) s += pieces.over[n];
  return s + "</svg>\n";
}

// Expects the SVGs to be on disk already. Up to three converters run at once, and a failed one
// makes the result false without stopping the rest.
bool Render(const std::string& rsvgConvert, const std::string& svgFolder, const std::string& folder) {
  constexpr int kAtOnce = 3;
  int running = 0;
  bool ok = true;
  // Only the number of running children is kept. That is enough because this program starts no
  // others, so whatever wait returns is one of them.
  auto reap = [&] {
    int status = 0;
    if (wait(&status) < 0) return;
    --running;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
  };
  for (int r = 0; r < kRegions; ++r) {
    while (running >= kAtOnce) reap();
    // The names repeat the pattern main writes the SVGs under, and the PNG gets the same strip
    // number, counted from the top.
    std::vector<std::string> args = {rsvgConvert, "-o", folder + "/Strip-" + std::to_string(r) + ".png",
                                     svgFolder + "/Strip-" + std::to_string(r) + ".svg"};
    // Points into the strings of args, which must neither grow nor go away before the spawn call
    // below returns.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Anything but 0 is an error number and no child was started, so the count is not raised.
    // Those already running are waited for before giving up.
    if (posix_spawn(&pid, rsvgConvert.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
      std::fprintf(stderr, "MakeMapArt: cannot run %s\n", rsvgConvert.c_str());
      while (running > 0) reap();
      return false;
    }
    ++running;
  }
  while (running > 0) reap();
  return ok;
}

}  // namespace

// Returns 2 for wrong arguments and 1 for unusable input, an SVG that cannot be written or a
// failed rendering.
int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: MakeMapArt <rsvg-convert> <LevelsPositions.txt> <Map.AppScreen> <svg folder> <DataFolder>\n");
    return 2;
  }
  const std::vector<Point> spots = ReadSpots(argv[2]);
  // Five spots for each of the twenty stages. The signposts rely on it: one line lost in reading
  // would shift all stages after it.
  if (spots.size() != 100) {
    std::fprintf(stderr, "MakeMapArt: %s gives %zu spots, not 100\n", argv[2], spots.size());
    return 1;
  }
  const std::vector<Point> keepClear = ReadMiniGameSpots(argv[3]);
  // Too few would mean that trees could cover a spot, so a change in the screen file's form stops
  // the build here instead of showing on the map.
  if (keepClear.size() != 6) {
    std::fprintf(stderr, "MakeMapArt: %s places %zu mini-game spots, not 6\n", argv[3], keepClear.size());
    return 1;
  }
  const std::string svgFolder = argv[4];
  fs::create_directories(svgFolder);
  // Made once for all strips. Making it anew for each would give the same text, as the seed is
  // fixed, but would repeat the whole search for free places.
  const MapPieces pieces = MakePieces(spots, keepClear);
  for (int r = 0; r < kRegions; ++r) {
    const std::string svg = svgFolder + "/Strip-" + std::to_string(r) + ".svg";
    // Closed at the end of each turn, so all twenty files are complete before the first converter
    // reads one.
    std::ofstream out(svg);
    out << StripSvg(pieces, r);
    if (!out) {
      std::fprintf(stderr, "MakeMapArt: cannot write %s\n", svg.c_str());
      return 1;
    }
  }
  const std::string folder = std::string(argv[5]) + "/Map";
  fs::create_directories(folder);
  if (!Render(argv[1], svgFolder, folder)) {
    std::fprintf(stderr, "MakeMapArt: rendering the strips failed\n");
    return 1;
  }
  return 0;
}
