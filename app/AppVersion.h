#pragma once

namespace corvane::hmi {

// The tool's version text: shown by the pages, passed to the widget windows
// and part of the system log's file names.
inline constexpr char kAppVersion[] = "2.7.2";

} // namespace corvane::hmi
