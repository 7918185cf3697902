// File names as Windows finds them: without regard to case. The program names
// its files the way a Windows user would ("TBMP_WING" for "tBMP_WING"), while the
// files on a Linux disk keep the case they were written with.
#pragma once

#include <string>

namespace platform::win32 {

// `path` itself when it names something; otherwise the path whose every part
// matches the given one without regard to ASCII case (the first such entry in
// name order where several do); empty when there is none.
std::string findFileIgnoringCase(const std::string& path);

}  // namespace platform::win32
