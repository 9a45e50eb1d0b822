#pragma once
// The more-games package's refresh from the maker's web server: ask the refresh script for the
// newest package, fetch it over HTTP and unpack it into the player's folder. Nothing in this
// program starts it. Every step is bounded (redirects, sizes, time) and a failure leaves the
// package that was there untouched.
#include <cstdint>

#include "branding/launcher/Launcher.h"
#include "platform/String.h"

// The bounds of one download.
struct TDownloadLimits {
  int maxRedirects = 5;
  int maxAttempts = 3;  // for statuses other than 200, 404 and the redirects, and failed connections
  int64_t maxBytes = 16 * 1024 * 1024;
  int timeoutMs = 20000;  // each exchange
};

// The bounds of one unpacking.
struct TUnzipLimits {
  int maxEntries = 512;
  int64_t maxEntryBytes = 8 * 1024 * 1024;
  int64_t maxTotalBytes = 64 * 1024 * 1024;
};

// The settings of the refresh.
struct TLauncherRefreshSettings {
  String packageId = u"TesmoroMoreGamesPackage";  // the control string the script must answer
  String scriptPath = u"/launcher/launcher.php";
  String userAgent = u"TesmoroPackageDownload/1.0";
  TDownloadLimits download;
  TUnzipLimits unzip;
};
TLauncherRefreshSettings& LauncherRefreshSettings();

// Fetches an "http://host[:port]/path" URL with GET into folder + fileName (without a name: the
// path's last part, else "Unknown file.txt"). True only when a 200 reply's whole body, as long as
// its Content-Length says, was written; the file is written through a temporary one and a rename.
bool HttpDownloadFile(StringView url, StringView folder, StringView fileName = {},
                      const TDownloadLimits& limits = LauncherRefreshSettings().download);

// Whether a stored entry name may be unpacked: relative, no "..", no "\\", no drive letter, no
// control characters.
bool IsSafePackageEntry(StringView name);

// Unpacks every file entry with an extension below packageFolder. Everything goes to a fresh
// folder beside it first, swapped in at the end; one unsafe entry (or a link, or a cap exceeded)
// and nothing changes.
bool UnpackLauncherPackage(StringView zipFile, StringView packageFolder,
                           const TUnzipLimits& limits = LauncherRefreshSettings().unzip);

// The refresh of a queued job: the script's answer, then the download and the unpacking when the
// server has a newer package. Clears isDownloading when there is nothing to fetch.
bool RunLauncherRefresh(TLauncherRefreshJob& job, const TLauncherRefreshSettings& settings = LauncherRefreshSettings());
