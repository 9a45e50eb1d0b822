// Writes the diary's screen file and draws its twenty scene backgrounds.
//   MakeDiaryArt <rsvg-convert> <folder for the SVGs> <DataFolder> <level source>...
// The screen "Diary/Diary.AppScreen" holds the twenty scenes with their five miniatures and five
// pictures each (every picture sized and centred from its level's source), the stage lights, the
// backgrounds, the five miniature places, the buttons, the title and the reveal. Each scene's
// background "Diary/Scene-<n>.png" is one SVG with its colour half (x 0 to 100) and its grey half
// (x 132 to 232), both 256 high: the diary stretches a half over the whole painting.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "levels/LevelModel.h"

// Reads every level source into a map by name and goes no further if a source reports a problem.
// SceneSvg then turns each row of kMoods into an SVG built from Wave paths, and ScreenText walks
// the same stages to write the object tree through Screen, whose counter hands out the ids that
// fields use to point at other objects. Render comes last, since the converter reads the SVGs from
// disk. The pictures and the screen file meet only in the name "Scene-%02d.png", which main and
// ScreenText each form from the stage number, so the two must change together.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Sizes kMoods too, so another stage needs another mood. The row of stage lights in ScreenText has
// this count written into its x as 19 * 20.
constexpr int kStages = 20;
// The length of the four position tables below, and the step between stages in RealLevelNumber.
constexpr int kLevels = 5;

// A scene's mood: sky top and bottom, sun glow, far and near land, ground, and a water band.
struct Mood {
  // Like the other colours here it is pasted as it stands into a single-quoted SVG attribute, so
  // it must be a valid SVG colour without a quote in it.
  const char* skyTop;
  // Reached at 0.62 of the height, about y 159 of 256; below that the sky keeps this colour.
  const char* skyBottom;
  // Used for both stops of the glow, from opacity 0.95 to 0, so the glow fades out without
  // changing hue.
  const char* glow;
  const char* far;
  const char* near;
  // The upper stop of the foreground only; the lower stop is black at opacity 0.55.
  const char* ground;
  // Besides drawing the band, this moves the near land and the ground down to make room for it.
  bool water;
  bool stars;
};

// One a stage, after the pictures of its levels.
const Mood kMoods[kStages] = {
    {"#f9b8c9", "#fff0d8", "#fff6c0", "#e8a3b8", "#9fd08a", "#74b562", false, false},  // heart, star
    {"#17214f", "#5b5ea6", "#f3eec0", "#2f3f78", "#2d5e52", "#244a3f", false, true},   // moon, tree, bell
    {"#8fd3f4", "#e6f7ff", "#fffbe0", "#8ccf9b", "#62b06e", "#4d9a5a", true, false},   // fish, house
    {"#6f6a9e", "#c9c3e6", "#f5f0ff", "#8a7fb8", "#6a8f6e", "#587c5c", false, false},  // balloon, bolt
    {"#ffd36e", "#fff4cf", "#fff9e0", "#b9d97a", "#7fbf4f", "#6aa842", false, false},  // orchard, sun
    {"#5cc8d6", "#dff7f5", "#fffbe6", "#e3b98c", "#3aa0b8", "#d9c18f", true, false},   // harbour
    {"#ffb07a", "#ffe9c9", "#fff3d1", "#e8c38a", "#f2d49b", "#dcb776", false, false},  // desert, snow
    {"#9bd6ff", "#eef9ff", "#fffde8", "#a6d98c", "#6cc070", "#58ad5e", true, false},   // duck pond
    {"#2a1650", "#e58a5c", "#ffd39a", "#4b2c6e", "#35244f", "#2a1d40", false, true},   // rocket night
    {"#7cc7ff", "#e9f6ff", "#fffbe2", "#f29bb5", "#8fd06a", "#76bb55", false, false},  // windy meadow
    {"#2c5f6b", "#a9d3c2", "#fff2c2", "#3f7d66", "#2f6650", "#275746", false, false},  // owl wood
    {"#bfe6f5", "#fbf4e2", "#fffef0", "#e9dcb4", "#86c7dd", "#eddcaa", true, false},   // seaside
    {"#74c69d", "#e4f7d9", "#fffbd8", "#4fae7a", "#3e9a6a", "#2f8459", true, false},   // lily pond
    {"#7d93ad", "#d6e0ea", "#f4f6f8", "#8b9d86", "#6d8f7a", "#5c7c68", true, false},   // castle coast
    {"#7a1f3d", "#f1c27d", "#ffe7a8", "#a8455a", "#8c3a4a", "#6e2d3b", false, true},   // treasure
    {"#a9d7f2", "#f4fbff", "#ffffff", "#d5e9f5", "#e9f4fa", "#dcecf5", false, false},  // winter workshop
    {"#c0392b", "#f7b267", "#ffe1a0", "#6e3b3b", "#8a5a44", "#6d4836", false, false},  // volcano camp
    {"#9fd4e8", "#fdf2d6", "#fff7dd", "#c9a45c", "#9cc46a", "#86ad56", false, false},  // farmyard
    {"#1f5f9e", "#8fd0f0", "#effaff", "#2f7fb8", "#1c6ea8", "#175d90", true, false},   // voyages
    {"#f08a4b", "#ffe2a8", "#fff0c8", "#b5651d", "#8f9e3a", "#7a8a30", false, false},  // harvest
};

// A wavy band edge across the strip: y at x = 0..100 as a path of smooth waves.
std::string Wave(double base, double amp, double period, double phase, double bottom) {
  // Each turn of the loop adds one quadratic curve of half a period. Wave(150, 7, 40, 0, 256)
  // begins "M0,256 L0,150 Q10,143 20,150 Q30,157 40,150": the control point lies 7 off the base
  // and the curve itself goes half as far, to 146.5 and 153.5.
  std::ostringstream s;
  s << "M0," << bottom << " L0," << base;
  // The period must be above zero, or x would not advance. A last piece that runs past the edge is
  // cut by the min below: period 55 gives ends at 27.5, 55, 82.5 and then 100 instead of 110.
  for (double x = 0; x < 100; x += period / 2) {
    const double cx = x + period / 4;
    // Even half periods bend up (a smaller y) and odd ones down. The phase does not slide the
    // curve along x; each full half period of phase swaps crests and troughs.
    const double dy = ((static_cast<int>((x + phase) / (period / 2)) % 2) ? amp : -amp);
    s << " Q" << cx << "," << base + dy << " " << std::min(100.0, x + period / 2) << "," << base;
  }
  // Down the right side and back along the bottom, so the path is a filled area and not just a
  // line.
  s << " L100," << bottom << " Z";
  return s.str();
}

// The landscape is drawn once as the group "strip" and used twice, the second time moved 132 to
// the right through a filter that takes out the colour, so the two halves cannot differ in shape.
// Stage counts from 1.
std::string SceneSvg(int stage) {
  const Mood& m = kMoods[stage - 1];
  // Painted from back to front: sky, glow, stars, far land, water, near land, ground, vignette. A
  // later piece covers an earlier one, so the order of the writes below is the depth of the
  // picture.
  std::ostringstream strip;
  strip << "<rect width='100' height='256' fill='url(#sky)'/>"
        << "<ellipse cx='70' cy='70' rx='26' ry='60' fill='url(#glow)'/>";
  // The places come from remainders and not from a random source, so each build draws the same
  // sky. Star 0 is at (2, 8), star 1 at (39, 61) and star 3 at (16, 77). As y is at most 97, the
  // stars stay above the far land near y 150. They are taller than wide because a half is
  // stretched sideways later.
  if (m.stars)
    for (int i = 0; i < 14; ++i)
      strip << "<ellipse cx='" << (i * 37 % 97) + 2 << "' cy='" << 8 + (i * 53 % 90) << "' rx='0.35' ry='1.1' fill='#fff' opacity='"
            << 0.5 + 0.04 * (i % 10) << "'/>";
  // The haze is the same path filled again, so both Wave calls need the same arguments for it to
  // end exactly at the land's edge.
  strip << "<path d='" << Wave(150, 7, 40, 0, 256) << "' fill='" << m.far << "'/>"
        << "<path d='" << Wave(150, 7, 40, 0, 256) << "' fill='url(#haze)'/>";
  // The band runs from y 176 to 204, over the lower part of the far land; the near land then
  // starts at 204 instead of 182.
  if (m.water)
    strip << "<rect y='176' width='100' height='28' fill='url(#water)'/>"
          << "<path d='M0,186 H100 M0,196 H100' stroke='#fff' stroke-opacity='0.35' stroke-width='0.8'/>";
  strip << "<path d='" << Wave(m.water ? 204 : 182, 6, 55, 10, 256) << "' fill='" << m.near << "'/>"
        << "<path d='" << Wave(m.water ? 226 : 214, 4, 70, 20, 256) << "' fill='url(#ground)'/>"
        << "<rect width='100' height='256' fill='url(#vignette)'/>";
  std::ostringstream s;
  // The width is 100 for the colour half, 32 left empty and 100 for the grey half.
  s << "<svg xmlns='http://www.w3.org/2000/svg' width='232' height='256' viewBox='0 0 232 256'><defs>"
    << "<linearGradient id='sky' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='" << m.skyTop
    << "'/><stop offset='0.62' stop-color='" << m.skyBottom << "'/></linearGradient>"
    << "<radialGradient id='glow'><stop offset='0' stop-color='" << m.glow << "' stop-opacity='0.95'/><stop offset='1' stop-color='"
    << m.glow << "' stop-opacity='0'/></radialGradient>"
    << "<linearGradient id='haze' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='#fff' stop-opacity='0.25'/><stop offset='0.4' stop-color='#fff' stop-opacity='0'/></linearGradient>"
    << "<linearGradient id='water' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='#bfe9ff'/><stop offset='1' stop-color='#4f9fd1'/></linearGradient>"
    << "<linearGradient id='ground' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='" << m.ground
    << "'/><stop offset='1' stop-color='#000' stop-opacity='0.55'/></linearGradient>"
    << "<linearGradient id='vignette' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='#000' stop-opacity='0.12'/><stop offset='0.3' stop-color='#000' stop-opacity='0'/><stop offset='0.85' stop-color='#000' stop-opacity='0'/><stop offset='1' stop-color='#000' stop-opacity='0.18'/></linearGradient>"
    << "<filter id='grey'><feColorMatrix type='saturate' values='0'/></filter>"
    << "<g id='strip'>" << strip.str() << "</g></defs>"
    << "<use href='#strip'/><g transform='translate(132,0)' filter='url(#grey)'><use href='#strip'/></g></svg>\n";
  return s.str();
}

// Takes pairs of SVG and PNG paths and keeps at most three converters running. A failed picture
// does not stop the others; it only turns the result to false once all have ended.
bool Render(const std::string& rsvg, const std::vector<std::pair<std::string, std::string>>& jobs) {
  constexpr size_t kAtOnce = 3;
  std::vector<pid_t> running;
  bool ok = true;
  // Waits for whichever child ends first, which need not be the oldest, so its pid is looked up
  // and removed from the list.
  auto reap = [&]() {
    int status = 0;
    const pid_t done = wait(&status);
    if (done < 0) return;
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested first; a
    // converter ended by a signal counts as failed too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    std::erase(running, done);
  };
  for (const auto& [svg, png] : jobs) {
    while (running.size() >= kAtOnce) reap();
    // These strings own the bytes that argv points into. The list is complete before the first
    // pointer is taken, as growing it later could move the strings.
    std::vector<std::string> args = {rsvg, "-o", png, svg};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // The argument list has no count, so a null pointer must end it.
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn gives back an error number, with 0 for success, and does not search PATH, so
    // rsvg has to be a path to the program.
    if (posix_spawn(&pid, rsvg.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
      while (!running.empty()) reap();
      return false;
    }
    running.push_back(pid);
  }
  while (!running.empty()) reap();
  return ok;
}

// The screen file, written one object at a time with increasing ids.
class Screen {
public:
  // ScreenText also appends whole animator blocks to this directly, between an object's Open and
  // its Close.
  std::string text;
  // The id the next Open will hand out. ScreenText reads it ahead of an Open when a field must
  // name an object not yet written.
  int nextId = 1;

  // Writes an object's head and leaves it open: the caller adds fields and children one level
  // deeper, then calls Close with the same depth. The id it returns is what other objects' fields
  // refer to. The extraState text follows the closing quote of the four numbers, so it must bring
  // its own leading comma.
  int Open(int depth, int type, const std::string& cls, const std::string& name, double x, double y, double w = 0,
           double h = 0, const std::string& extraState = "") {
    const int id = nextId++;
    Line(depth, "Object{");
    Line(depth + 1, "Type = " + std::to_string(type) + ", \"" + cls + "\"");
    Line(depth + 1, "Base = \"" + name + "\", " + std::to_string(id));
    Line(depth + 1, "State = \"" + Num(x) + "," + Num(y) + "," + Num(w) + "," + Num(h) + "\"" + extraState);
    return id;
  }
  void Close(int depth) { Line(depth, "}"); }
  void Line(int depth, const std::string& s) { text += std::string(static_cast<size_t>(depth), '\t') + s + "\n"; }
  // "%g" keeps six significant digits and drops trailing zeros, so 36 is written "36", 2.5 stays
  // "2.5" and 230.0 / 12 becomes "19.1667".
  static std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
  }
  // Opens and closes in one call, so an image that needs children has to be written with Open, as
  // the stage lights are.
  void Image(int depth, const std::string& name, double x, double y, const std::string& url, bool mid,
             const std::string& extraState = "", bool enabled = true) {
    Open(depth, 2, "TUIImage", name, x, y, 0, 0, extraState);
    Line(depth + 1, "Url = \"" + url + "\"");
    Line(depth + 1, std::string("Flags = \"") + (enabled ? "1" : "0") + " 0 1 0 " + (mid ? "1" : "0") + " 1\"");
    Close(depth);
  }
  void Label(int depth, const std::string& name, double x, double y, const std::string& cls, int line) {
    Open(depth, 6, "TUILabel", name, x, y);
    Line(depth + 1, "Class = \"" + cls + "\"");
    Line(depth + 1, "Align = 1, 1");
    Line(depth + 1, "TextLine = " + std::to_string(line));
    Close(depth);
  }
  void LightButton(const std::string& name, double x, double y, double w, double h, const std::string& url, int line,
                   const std::string& cls) {
    Open(0, 14, "TUILightButton", name, x, y, w, h);
    Line(1, "Url = \"" + url + "\"");
    Line(1, "Flags = \"1 0 1 0 0 1\"");
    if (line > 0) Label(1, "Label", w / 2, h / 2 - 4, cls, line);
    Close(0);
  }
};

// The painting: the background's place and the five pictures' centres in it.
constexpr double kPaintX = 738, kPaintY = 170;
// Three above and two below, the lower ones halfway between the upper. Centres in a row are 300
// apart and a picture's longer side is at most 230, so neighbours keep 70 free.
const double kPicX[kLevels] = {888, 1188, 1488, 1038, 1338};
const double kPicY[kLevels] = {372, 372, 372, 700, 700};
// The five miniature places on the left page.
const double kMiniX[kLevels] = {104, 384, 104, 384, 244};
// The fifth place stands alone, midway between the two columns. Both tables serve the miniatures
// inside each scene and the LevelPosition objects, which keeps the two in step.
const double kMiniY[kLevels] = {176, 176, 432, 432, 688};

// The body must come with its own three tabs and a newline at each line's end, since it is set in
// unchanged between the play time and the closing brace.
std::string Anim(const std::string& name, int ms, const std::string& body) {
  return "\tAnimator{\n\t\tAnim{\n\t\t\tId = 0\n\t\t\tName = \"" + name + "\"\n\t\t\tStandardPlayTime = " + std::to_string(ms) +
         "\n" + body + "\t\t}\n\t}\n";
}

// Moves a ready block deeper: Anim's text starts at one tab, so a depth of 3 puts it at four,
// inside an object opened at depth 3.
std::string Indent(const std::string& block, int depth) {
  std::string out, line;
  std::istringstream in(block);
  while (std::getline(in, line)) out += std::string(static_cast<size_t>(depth), '\t') + line + "\n";
  return out;
}

// The order of writing is part of the result: ids count up with each Open, and an object that
// refers to another takes its id from there. A level absent from the map does not fail; its
// picture is sized as a 5 by 5 one.
std::string ScreenText(const std::map<std::string, levels::Level>& levels) {
  Screen s;
  s.Line(0, "Data{");
  s.Line(1, "Type = 0");
  s.Line(1, "Flags = \"1 0 0 0 1 0\"");
  s.Line(0, "}");
  s.Image(0, "Back", 0, 0, "DiaryBack.png", false);
  // The diary's own background, for a scene without one, and the spare places after it.
  s.Open(0, 0, "TDiaryBackground", "Background1", kPaintX, kPaintY);
  s.Line(1, "Fields{");
  s.Line(2, "BackUrl = \"Diary/Background.png\"");
  s.Line(1, "}");
  s.Close(0);
  for (int k = 2; k <= 7; ++k) {
    s.Open(0, 0, "TGameObject", "Background" + std::to_string(k), 0, 0);
    s.Close(0);
  }
  s.Open(0, 0, "TGameObject", "Scenes", 0, 0);
  for (int stage = 1; stage <= kStages; ++stage) {
    const std::string scene = "Scene" + std::to_string(stage);
    // For stage 1 this is 10, after "Back", the seven backgrounds and "Scenes", and the scene's
    // own "Back" gets 11. No object may be opened between the two, or the Background field would
    // name the wrong one.
    const int sceneId = s.nextId;
    // The scene's Background field names its "Back", the object written right after it.
    s.Open(1, 0, "TDiaryScene", scene, 0, 0);
    s.Line(2, "Fields{");
    // Varies the time from 2400 to 2800: stage 4 gets 2800 and stage 5 is back at 2400.
    s.Line(3, "AnimationTime = " + std::to_string(2400 + 100 * (stage % 5)));
    s.Line(3, "Background = " + std::to_string(sceneId + 1));
    s.Line(2, "}");
    char url[64];
    std::snprintf(url, sizeof url, "Diary/Scene-%02d.png", stage);
    s.Open(2, 0, "TDiaryBackground", "Back", kPaintX, kPaintY);
    s.Line(3, "Fields{");
    s.Line(4, std::string("BackUrl = \"") + url + "\"");
    s.Line(3, "}");
    s.Close(2);
    s.Open(2, 0, "TGameObject", "Pics", 0, 0);
    // Filled while the pictures are written and read by the miniatures below, so "Pics" has to
    // come before "Minis".
    int picIds[kLevels] = {};
    for (int n = 1; n <= kLevels; ++n) {
      const auto found = levels.find("Level-" + std::to_string(stage) + "-" + std::to_string(n));
      const int rows = found == levels.end() ? 5 : found->second.rows;
      const int cols = found == levels.end() ? 5 : found->second.cols;
      // Fits the longer side into 230, but no cell gets larger than 36. A 5 by 5 level stays at 36
      // and is 180 wide; 10 rows by 15 columns gives 230 / 15, about 15.33.
      const double scale = std::min(36.0, 230.0 / std::max(rows, cols));
      picIds[n - 1] = s.Open(3, 0, "TDiaryMiniPic", "Level" + std::to_string(n), kPicX[n - 1], kPicY[n - 1], 0, 0,
                             ", \"" + Screen::Num(scale) + "," + Screen::Num(scale) + ",0,0,0,0,0,0,0,0,0,0,\"");
      s.Line(4, "Fields{");
      // The handle is half the grid counted in cells, before scaling, so 15 columns give 7.5 and
      // the picture's middle falls on its place in kPicX and kPicY.
      s.Line(5, "HandleX = " + Screen::Num(cols / 2.0));
      s.Line(5, "HandleY = " + Screen::Num(rows / 2.0));
      // Runs from 1 to 100 over all stages: stage 3, level 2 is 12.
      s.Line(5, "RealLevelNumber = " + std::to_string((stage - 1) * kLevels + n));
      s.Line(5, "AnimTimePlay = 0");
      s.Line(4, "}");
      // Once the scene is complete its pictures sway gently.
      s.text += Indent(Anim("Sway", 2600, "\t\t\tTrack = \"0,0,0,0,0,0,0,0,0,0,0|0,-" + std::to_string(4 + n % 3) +
                                              ",0,0,0,0,0,0,0.5,0,0|0,0,0,0,0,0,0,0,1,0,0\"\n"),
                       3);
      s.Close(3);
    }
    // Sparkles that twinkle over the painting once the scene is complete (unseen before).
    for (int k = 0; k < 4; ++k) {
      // Spread by remainders, so each build gives the same places, with x from 858 to 1517 and y
      // from 240 to 799. Stage 1 has its first sparkle at (989, 311) and its second at (1212,
      // 468).
      const double sx = kPaintX + 120 + ((stage * 131 + k * 223) % 660);
      const double sy = kPaintY + 70 + ((stage * 71 + k * 157) % 560);
      s.Open(3, 2, "TUIImage", "Sparkle" + std::to_string(k + 1), sx, sy, 0, 0,
             ", \"1,1,0,0,0,0,0,0,0,0,0,0,\", \"255,255,255,0,0,0\"");
      s.Line(4, "Url = \"[BDIR]Title/Sparkle.png\"");
      s.Line(4, "Flags = \"1 0 1 0 1 1\"");
      s.text += Indent(Anim("Twinkle", 2000,
                            "\t\t\tGradient = \"255,255,255,0,0,0#255,255,255,1,0.5,0#255,255,255,0,1,0\"\n"
                            "\t\t\tTransform = \"0.5,0.5,0,0,0,0,0,0,0,0,0,0,#1.1,1.1,45,0.5,0,0,0,0,0,0,0,0,#0.5,0.5,90,1,0,0,0,0,0,0,0,0,\"\n"),
                       3);
      s.Close(3);
    }
    s.Close(2);
    s.Open(2, 0, "TGameObject", "Minis", 0, 0);
    for (int n = 1; n <= kLevels; ++n) {
      s.Open(3, 0, "TDiaryMiniLevel", "Level" + std::to_string(n), kMiniX[n - 1], kMiniY[n - 1], 200, 200);
      s.Line(4, "Fields{");
      // Ties the miniature to the picture of the same level in this scene, by the id kept above.
      s.Line(5, "LevelObj = " + std::to_string(picIds[n - 1]));
      s.Line(5, "NumberIndex = " + std::to_string(n - 1));
      s.Line(4, "}");
      s.Close(3);
    }
    s.Close(2);
    s.Close(1);
  }
  s.Close(0);
  for (int k = 0; k < kLevels; ++k) {
    s.Open(0, 0, "TGameObject", "LevelPosition" + std::to_string(k), kMiniX[k], kMiniY[k]);
    s.Close(0);
  }
  // The stage lights under the painting: a dim dot per stage, lit when the scene is open, ringed
  // for the scene shown.
  s.Open(0, 0, "TGameObject", "Stages", 0, 0);
  for (int stage = 1; stage <= kStages; ++stage) {
    // Centres the row on x 1188 with 40 between lights: stage 1 is at 808 and stage 20 at 1568.
    // The 19 * 20 is half of the row's 19 gaps of 40.
    const double x = 1188 - 19 * 20 + (stage - 1) * 40;
    s.Open(1, 2, "TUIImage", "Stage" + std::to_string(stage), x, 968);
    s.Line(2, "Url = \"LightOff.png\"");
    s.Line(2, "Flags = \"1 0 1 0 1 1\"");
    s.Image(2, "Light", 0, 0, "Light.png", true);
    s.Image(2, "LightCurr", 0, 0, "LightCurr.png", true);
    s.Close(1);
  }
  s.Close(0);
  s.Image(0, "TitleBanner", 1188, 92, "Banner.png", true);
  s.Label(0, "SceneTitleLabel", 1188, 84, "PopUpTitle", 1);
  s.LightButton("Button_Left", 628, 470, 96, 132, "ArrowLeft.png", 0, "");
  s.LightButton("Button_Right", 1652, 470, 96, 132, "ArrowRight.png", 0, "");
  s.LightButton("Button_Play", 144, 934, 420, 104, "[BDIR]Menus/ButtonGreen.png", 22, "MenuButton");
  s.LightButton("Button_Exit", 1630, 968, 260, 92, "[BDIR]Menus/ButtonSmall.png", 23, "MenuButton");
  s.Open(0, 12, "TParticleSystemEmitter", "Particles", 0, 0);
  s.Line(1, "Counter = 64");
  s.Line(1, "Images = \"3\"");
  s.Close(0);
  s.Open(0, 0, "TDiaryShowEffect", "ShowEffect", 0, 0);
  s.Line(1, "Flags = \"0 0 0 0 0 0\"");
  s.Close(0);
  return s.text;
}

}  // namespace

// Returns 2 for wrong arguments and 1 for bad sources or a failed rendering.
int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: MakeDiaryArt <rsvg-convert> <svg folder> <DataFolder> <source>...\n");
    return 2;
  }
  const std::string rsvg = argv[1];
  const fs::path svgs = argv[2], diary = fs::path(argv[3]) / "Diary";
  fs::create_directories(svgs);
  fs::create_directories(diary);
  std::vector<std::string> problems;
  std::map<std::string, levels::Level> byName;
  // A name met again replaces the earlier level. The name is still whole when it serves as the
  // key, because the move happens in the assignment, after the lookup.
  for (int i = 4; i < argc; ++i)
    for (levels::Level& level : levels::ReadLevelSources(argv[i], problems)) byName[level.name] = std::move(level);
  for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
  // Problems of all sources are gathered and printed before this, so one run shows them all. No
  // picture or screen file has been written yet at this point.
  if (!problems.empty()) return 1;
  std::vector<std::pair<std::string, std::string>> jobs;
  for (int stage = 1; stage <= kStages; ++stage) {
    char name[32];
    std::snprintf(name, sizeof name, "Scene-%02d", stage);
    const fs::path svg = svgs / (std::string(name) + ".svg");
    // The unnamed stream closes at the end of the statement, so the SVG is complete on disk before
    // Render starts a converter on it.
    std::ofstream(svg) << SceneSvg(stage);
    jobs.emplace_back(svg.string(), (diary / (std::string(name) + ".png")).string());
  }
  std::ofstream(diary / "Diary.AppScreen") << ScreenText(byName);
  if (!Render(rsvg, jobs)) {
    std::fprintf(stderr, "MakeDiaryArt: rendering failed\n");
    return 1;
  }
  return 0;
}
