// Flag tables for the call log.
#include "flag_text.h"

#include "calls.h"
#include "com.h"

#include <cstdarg>
#include <cstdio>

namespace dxcore::text {
namespace {

// Turns call arguments (flag words, surface descriptions, interface identifiers, rectangles) into
// short texts for the trace and the call log. The flag functions hand their word and one FlagName
// table to spell(), which joins the names of the bits that are set; caps() and surfaceDesc() build
// longer texts from these pieces. Each function returns an empty string while formatting() is
// false, so a text is meaningful just while someone watches the calls. The tables fix the order in
// which names appear, so reordering a table changes the logged text.
struct FlagName {
  DWORD bit;
  const char* name;
};

// The # operator takes its argument unexpanded, so the entry's text is the macro's name and not
// the number it stands for.
#define FLAG(x) {static_cast<DWORD>(x), #x}

const FlagName kFlip[] = {FLAG(DDFLIP_WAIT),   FLAG(DDFLIP_EVEN),   FLAG(DDFLIP_ODD),
                          FLAG(DDFLIP_NOVSYNC), FLAG(DDFLIP_STEREO), FLAG(DDFLIP_DONOTWAIT)};
const FlagName kBlt[] = {FLAG(DDBLT_ASYNC),   FLAG(DDBLT_COLORFILL), FLAG(DDBLT_DDFX),
                         FLAG(DDBLT_DDROPS),  FLAG(DDBLT_KEYDEST),   FLAG(DDBLT_KEYDESTOVERRIDE),
                         FLAG(DDBLT_KEYSRC),  FLAG(DDBLT_KEYSRCOVERRIDE), FLAG(DDBLT_ROP),
                         FLAG(DDBLT_ROTATIONANGLE), FLAG(DDBLT_ZBUFFER), FLAG(DDBLT_WAIT),
                         FLAG(DDBLT_DEPTHFILL), FLAG(DDBLT_DONOTWAIT)};
const FlagName kLock[] = {FLAG(DDLOCK_WAIT),      FLAG(DDLOCK_EVENT),       FLAG(DDLOCK_READONLY),
                          FLAG(DDLOCK_WRITEONLY), FLAG(DDLOCK_NOSYSLOCK),   FLAG(DDLOCK_NOOVERWRITE),
                          FLAG(DDLOCK_DISCARDCONTENTS), FLAG(DDLOCK_DONOTWAIT)};
const FlagName kCooperative[] = {FLAG(DDSCL_FULLSCREEN),   FLAG(DDSCL_ALLOWREBOOT),
                                 FLAG(DDSCL_NOWINDOWCHANGES), FLAG(DDSCL_NORMAL),
                                 FLAG(DDSCL_EXCLUSIVE),    FLAG(DDSCL_ALLOWMODEX),
                                 FLAG(DDSCL_SETFOCUSWINDOW), FLAG(DDSCL_SETDEVICEWINDOW),
                                 FLAG(DDSCL_CREATEDEVICEWINDOW), FLAG(DDSCL_MULTITHREADED),
                                 FLAG(DDSCL_FPUSETUP),     FLAG(DDSCL_FPUPRESERVE)};
const FlagName kClear[] = {FLAG(D3DCLEAR_TARGET), FLAG(D3DCLEAR_ZBUFFER), FLAG(D3DCLEAR_STENCIL)};
const FlagName kWait[] = {FLAG(DDWAITVB_BLOCKBEGIN), FLAG(DDWAITVB_BLOCKBEGINEVENT),
                          FLAG(DDWAITVB_BLOCKEND)};
const FlagName kBltStatus[] = {FLAG(DDGBS_CANBLT), FLAG(DDGBS_ISBLTDONE)};
const FlagName kFlipStatus[] = {FLAG(DDGFS_CANFLIP), FLAG(DDGFS_ISFLIPDONE)};
const FlagName kEnum[] = {FLAG(DDENUM_ATTACHEDSECONDARYDEVICES), FLAG(DDENUM_DETACHEDSECONDARYDEVICES),
                          FLAG(DDENUM_NONDISPLAYDEVICES)};
const FlagName kCaps[] = {
    FLAG(DDSCAPS_ALPHA),         FLAG(DDSCAPS_BACKBUFFER),   FLAG(DDSCAPS_COMPLEX),
    FLAG(DDSCAPS_FLIP),          FLAG(DDSCAPS_FRONTBUFFER),  FLAG(DDSCAPS_OFFSCREENPLAIN),
    FLAG(DDSCAPS_OVERLAY),       FLAG(DDSCAPS_PALETTE),      FLAG(DDSCAPS_PRIMARYSURFACE),
    FLAG(DDSCAPS_SYSTEMMEMORY),  FLAG(DDSCAPS_TEXTURE),      FLAG(DDSCAPS_3DDEVICE),
    FLAG(DDSCAPS_VIDEOMEMORY),   FLAG(DDSCAPS_VISIBLE),      FLAG(DDSCAPS_WRITEONLY),
    FLAG(DDSCAPS_ZBUFFER),       FLAG(DDSCAPS_OWNDC),        FLAG(DDSCAPS_MIPMAP),
    FLAG(DDSCAPS_ALLOCONLOAD),   FLAG(DDSCAPS_LOCALVIDMEM),  FLAG(DDSCAPS_NONLOCALVIDMEM)};
const FlagName kCaps2[] = {FLAG(DDSCAPS2_HINTDYNAMIC), FLAG(DDSCAPS2_HINTSTATIC),
                           FLAG(DDSCAPS2_TEXTUREMANAGE), FLAG(DDSCAPS2_OPAQUE),
                           FLAG(DDSCAPS2_CUBEMAP), FLAG(DDSCAPS2_D3DTEXTUREMANAGE)};

#undef FLAG

// Deduces the table's length from the array argument, so a table can grow without a count to keep
// in step. A word is spelled in table order, whatever the order the caller combined the flags in.
template <size_t N>
std::string spell(DWORD flags, const FlagName (&table)[N]) {
  if (!formatting()) return {};
  std::string out;
  // Collects the bits that no table entry names, so that an unexpected flag still shows in the
  // log. For flipFlags(0x41), DDFLIP_WAIT takes bit 0x1 and leaves 0x40, giving
  // "DDFLIP_WAIT|0x40".
  DWORD rest = flags;
  for (const FlagName& f : table) {
    if ((flags & f.bit) == 0) continue;
    if (!out.empty()) out += '|';
    out += f.name;
    rest &= ~f.bit;
  }
  if (rest != 0) {
    if (!out.empty()) out += '|';
    out += hex(rest);
  }
  // A word with no bits set reads "0", which keeps it distinct from the empty text returned when
  // nobody watches.
  return out.empty() ? "0" : out;
}

}  // namespace

std::string hex(DWORD value) {
  if (!formatting()) return {};
  // The longest text is "0x" and eight digits, 11 bytes with the terminator.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(value));
  return buffer;
}

std::string flipFlags(DWORD flags) { return spell(flags, kFlip); }
std::string bltFlags(DWORD flags) { return spell(flags, kBlt); }
std::string lockFlags(DWORD flags) { return spell(flags, kLock); }
std::string cooperativeFlags(DWORD flags) { return spell(flags, kCooperative); }
std::string clearFlags(DWORD flags) { return spell(flags, kClear); }
std::string waitFlags(DWORD flags) { return spell(flags, kWait); }
std::string bltStatusFlags(DWORD flags) { return spell(flags, kBltStatus); }
std::string enumFlags(DWORD flags) { return spell(flags, kEnum); }
std::string flipStatusFlags(DWORD flags) { return spell(flags, kFlipStatus); }

std::string caps(const DDSCAPS2& c) {
  if (!formatting()) return {};
  std::string out = spell(c.dwCaps, kCaps);
  // The second caps word appears just when it is non-zero, so ordinary surfaces keep a short text.
  if (c.dwCaps2 != 0) out += " caps2=" + spell(c.dwCaps2, kCaps2);
  return out;
}

std::string surfaceDesc(const DDSURFACEDESC2* desc) {
  if (!formatting()) return {};
  if (desc == nullptr) return "null";
  // dwFlags says which fields the caller filled in, so each part of the text depends on its DDSD
  // bit. Without DDSD_CAPS the text is "caps=none"; with it and no caps bits set it is "caps=0".
  std::string out = "caps=" + ((desc->dwFlags & DDSD_CAPS) ? caps(desc->ddsCaps) : std::string("none"));
  char buffer[96];
  if (desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) {
    std::snprintf(buffer, sizeof buffer, " size=%ux%u", static_cast<unsigned>(desc->dwWidth),
                  static_cast<unsigned>(desc->dwHeight));
    out += buffer;
  }
  if (desc->dwFlags & DDSD_BACKBUFFERCOUNT) {
    std::snprintf(buffer, sizeof buffer, " backbuffers=%u", static_cast<unsigned>(desc->dwBackBufferCount));
    out += buffer;
  }
  if (desc->dwFlags & DDSD_PIXELFORMAT) {
    // The temporary string from hex() lives until the end of this full expression, so its c_str()
    // is still valid while snprintf reads it. The format's flags are shown in hex, and the number
    // after the slash is its bit count.
    std::snprintf(buffer, sizeof buffer, " format=%s/%u", hex(desc->ddpfPixelFormat.dwFlags).c_str(),
                  static_cast<unsigned>(desc->ddpfPixelFormat.dwRGBBitCount));
    out += buffer;
  }
  return out;
}

std::string iid(REFIID riid) {
  if (!formatting()) return {};
  struct Named {
    const GUID* id;
    const char* name;
  };
  // The table holds addresses, so the comparison below reads the GUID objects themselves at each
  // call.
  static const Named kNamed[] = {
      {&kIidUnknown, "IID_IUnknown"},
      {&IID_IDirectDraw, "IID_IDirectDraw"},
      {&IID_IDirectDraw7, "IID_IDirectDraw7"},
      {&IID_IDirectDrawSurface7, "IID_IDirectDrawSurface7"},
      {&IID_IDirectDrawClipper, "IID_IDirectDrawClipper"},
      {&IID_IDirectDrawPalette, "IID_IDirectDrawPalette"},
      {&IID_IDirect3D7, "IID_IDirect3D7"},
      {&IID_IDirect3DDevice7, "IID_IDirect3DDevice7"},
      {&IID_IDirect3DVertexBuffer7, "IID_IDirect3DVertexBuffer7"},
  };
  for (const Named& known : kNamed)
    if (*known.id == riid) return known.name;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-", static_cast<unsigned>(riid.Data1),
                static_cast<unsigned>(riid.Data2), static_cast<unsigned>(riid.Data3));
  // The text so far is copied out here because the loop reuses the buffer for each byte of Data4.
  std::string out = buffer;
  for (int i = 0; i < 8; ++i) {
    // The registry form sets the first two bytes of Data4 apart from the last six, as in
    // "-A521-0020AF0BE560".
    if (i == 2) out += '-';
    std::snprintf(buffer, sizeof buffer, "%02X", static_cast<unsigned>(riid.Data4[i]));
    out += buffer;
  }
  return out + '}';
}

std::string printed(const char* pattern, ...) {
  if (!formatting()) return {};
  // vsnprintf cuts a longer text at 159 characters and still terminates it. The caller evaluates
  // its arguments even when the text is not wanted.
  char buffer[160];
  va_list values;
  va_start(values, pattern);
  std::vsnprintf(buffer, sizeof buffer, pattern, values);
  va_end(values);
  return buffer;
}

std::string rect(const RECT* r) {
  if (!formatting()) return {};
  // A null rectangle gets its own word, so the log tells it from an empty one, which reads like
  // "(0,0)-(0,0)".
  if (r == nullptr) return "all";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "(%d,%d)-(%d,%d)", static_cast<int>(r->left), static_cast<int>(r->top),
                static_cast<int>(r->right), static_cast<int>(r->bottom));
  return buffer;
}

}  // namespace dxcore::text
