#pragma once
// The data lint: reads every file of a laid-out data folder through the engine's own readers and
// lists what would go wrong when the game reads it.
#include <filesystem>
#include <string>
#include <vector>

namespace datalint {

// Runs every check on the folder "DataFolder" inside workFolder; each problem is one line naming
// its file. The working folder is workFolder while it runs, as the game's is its executable's.
std::vector<std::string> LintDataFolder(const std::filesystem::path& workFolder);

}  // namespace datalint
