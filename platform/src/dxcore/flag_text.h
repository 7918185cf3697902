// Argument texts for the call log: flag words spelled with their DirectX names.
#pragma once

#include <string>

#include "platform/dx7.h"

namespace dxcore::text {

std::string flipFlags(DWORD flags);
std::string bltFlags(DWORD flags);
std::string lockFlags(DWORD flags);
std::string cooperativeFlags(DWORD flags);
std::string clearFlags(DWORD flags);
std::string waitFlags(DWORD flags);
std::string bltStatusFlags(DWORD flags);
std::string flipStatusFlags(DWORD flags);
std::string enumFlags(DWORD flags);
std::string caps(const DDSCAPS2& caps);
// The parts of a surface description a test looks for: caps, size, back buffers,
// pixel format bits.
std::string surfaceDesc(const DDSURFACEDESC2* desc);
std::string hex(DWORD value);
// An interface identifier by its name ("IID_IDirectDrawSurface7"); one this layer
// does not know in its registry form ("{6C14DB80-A733-11CE-A521-0020AF0BE560}").
std::string iid(REFIID riid);
std::string rect(const RECT* r);
// printf into a short text (up to 159 characters); empty unless formatting(), and
// then nothing is formatted.
std::string printed(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace dxcore::text
