#pragma once

#include <QString>

// The program's own version, shown by the About dialog and compared with the
// newest version the service announces.
namespace ProgramVersion {
constexpr int versionMajor = 1;
constexpr int versionMinor = 6;
constexpr int versionPatch = 0;
constexpr int versionBeta = 0;

// "Version 1.6", "Version 1.6.3", "Version 1.6.0.beta2": the patch shows
// whenever patch or beta is set, the beta only when set.
QString text(int major, int minor, int patch, int beta);
inline QString text() { return text(versionMajor, versionMinor, versionPatch, versionBeta); }
}
