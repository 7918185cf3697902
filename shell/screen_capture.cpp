// Screen captures: the render surface written as a new, numbered, 24-bit BMP file
// ("%sScreen%02d.bmp", 00 to 98), created afresh so that nothing already under the
// name is written through. Reads 16-, 24- and 32-bit surfaces. A capture
// that fails after its file was created deletes the file: no partial file stays.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "shell_state.h"

#define D3DFE_CAPTURE_NAMES 99
#define D3DFE_CAPTURE_NAME_SIZE (D3DFE_CAPTURE_DIRECTORY_SIZE + 32)
#define D3DFE_BMP_HEADER_SIZE 54

// The surface's pixels, copied out while it was locked: h rows of w pixels,
// `rowBytes` apart, top row first.
struct CapturePicture {
  DWORD width;
  DWORD height;
  DWORD bitCount;
  DWORD redMask, greenMask, blueMask;
  size_t rowBytes;
  unsigned char* pixels;
};

int D3DFEFileExists(const char* name) {
  FILE* file = fopen(name, "rb");
  if (!file) return 0;
  return fclose(file) == 0;
}

// ---------------------------------------------------------------------------
// Reading the surface
// ---------------------------------------------------------------------------

static int D3DFEDescribeSurface(LPDIRECTDRAWSURFACE7 surface, CapturePicture* picture) {
  DDSURFACEDESC2 description;
  memset(&description, 0, sizeof(description));
  description.dwSize = sizeof(description);
  if (!surface || FAILED(surface->GetSurfaceDesc(&description))) {
    OutputDebugStringA("Tarvex *WARNING* : GetSurfaceDesc() failed in D3DFEScreenCapture()\n");
    return 0;
  }
  const DDPIXELFORMAT* format = &description.ddpfPixelFormat;
  picture->width = description.dwWidth;
  picture->height = description.dwHeight;
  picture->bitCount = format->dwRGBBitCount;
  picture->redMask = format->dwRBitMask;
  picture->greenMask = format->dwGBitMask;
  picture->blueMask = format->dwBBitMask;
  if (picture->bitCount != 16 && picture->bitCount != 24 && picture->bitCount != 32) {
    OutputDebugStringA("Tarvex *WARNING* : Don't support screen capture for 8-bit surfaces.\n");
    return 0;
  }
  picture->rowBytes = (size_t)picture->width * (picture->bitCount / 8);
  return 1;
}

// Copies the rows while the surface is locked; the surface memory is read nowhere
// else.
static int D3DFECopySurface(LPDIRECTDRAWSURFACE7 surface, CapturePicture* picture) {
  picture->pixels = (unsigned char*)malloc(picture->rowBytes * picture->height + 1);
  if (!picture->pixels) {
    OutputDebugStringA("Tarvex *WARNING* : Not enough memory for the screen capture.\n");
    return 0;
  }
  DDSURFACEDESC2 locked;
  memset(&locked, 0, sizeof(locked));
  locked.dwSize = sizeof(locked);
  if (FAILED(surface->Lock(NULL, &locked, DDLOCK_WAIT, NULL))) {
    OutputDebugStringA("Tarvex *WARNING* : Lock() failed in D3DFEScreenCapture().\n");
    return 0;
  }
  const unsigned char* source = (const unsigned char*)locked.lpSurface;
  int readable = source && locked.lPitch > 0 && (size_t)locked.lPitch >= picture->rowBytes;
  for (DWORD y = 0; readable && y < picture->height; ++y)
    memcpy(picture->pixels + y * picture->rowBytes, source + (size_t)y * (size_t)locked.lPitch, picture->rowBytes);
  if (FAILED(surface->Unlock(NULL))) {
    OutputDebugStringA("Tarvex *WARNING* : Unlock() failed in D3DFEScreenCapture.\n");
    return 0;
  }
  if (!readable) {
    OutputDebugStringA("Tarvex *WARNING* : Lock() failed in D3DFEScreenCapture().\n");
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// The file
// ---------------------------------------------------------------------------

static void D3DFEPut16(unsigned char* at, DWORD value) {
  at[0] = (unsigned char)(value & 0xFF);
  at[1] = (unsigned char)((value >> 8) & 0xFF);
}

static void D3DFEPut32(unsigned char* at, DWORD value) {
  D3DFEPut16(at, value & 0xFFFF);
  D3DFEPut16(at + 2, value >> 16);
}

// A stored row: 3 bytes per pixel rounded up to a multiple of 4.
static DWORD D3DFEStoredRowBytes(DWORD width) { return (3 * width + 3) & ~3u; }

// BITMAPFILEHEADER (14 bytes) then BITMAPINFOHEADER (40 bytes), little-endian.
static void D3DFEFillHeaders(const CapturePicture* picture, unsigned char header[D3DFE_BMP_HEADER_SIZE]) {
  DWORD imageBytes = D3DFEStoredRowBytes(picture->width) * picture->height;
  memset(header, 0, D3DFE_BMP_HEADER_SIZE);
  header[0] = 'B';
  header[1] = 'M';
  D3DFEPut32(header + 2, D3DFE_BMP_HEADER_SIZE + imageBytes);
  D3DFEPut32(header + 10, D3DFE_BMP_HEADER_SIZE);
  D3DFEPut32(header + 14, 40);
  D3DFEPut32(header + 18, picture->width);
  D3DFEPut32(header + 22, picture->height);
  D3DFEPut16(header + 26, 1);
  D3DFEPut16(header + 28, 24);
  D3DFEPut32(header + 34, imageBytes);
}

// `value` shifted left by `amount`, or right when `amount` is negative.
static DWORD D3DFEShift(DWORD value, int amount) {
  if (amount >= 32 || amount <= -32) return 0;
  return amount >= 0 ? value << amount : value >> -amount;
}

// 16-bit pixels: masks ordered red, green, blue from the top bit down (5-6-5 and
// 5-5-5); the low bits of each output byte stay zero.
static void D3DFEConvert16(const CapturePicture* picture, DWORD pixel, unsigned char* out) {
  int rb = (int)D3DFECountBits(picture->redMask);
  int gb = (int)D3DFECountBits(picture->greenMask);
  int bb = (int)D3DFECountBits(picture->blueMask);
  out[0] = (unsigned char)(D3DFEShift(pixel & picture->blueMask, 8 - bb) & 0xFF);
  out[1] = (unsigned char)(D3DFEShift(D3DFEShift(pixel & picture->greenMask, -bb), 8 - gb) & 0xFF);
  out[2] = (unsigned char)(D3DFEShift(D3DFEShift(pixel & picture->redMask, -(gb + bb)), 8 - rb) & 0xFF);
}

// One surface row into one stored row (blue, green, red, then zero padding).
static void D3DFEConvertRow(const CapturePicture* picture, const unsigned char* source, unsigned char* row) {
  DWORD bytesPerPixel = picture->bitCount / 8;
  memset(row, 0, D3DFEStoredRowBytes(picture->width));
  for (DWORD x = 0; x < picture->width; ++x, source += bytesPerPixel, row += 3) {
    if (picture->bitCount == 16) {
      D3DFEConvert16(picture, (DWORD)source[0] | ((DWORD)source[1] << 8), row);
    } else {
      row[0] = source[0];
      row[1] = source[1];
      row[2] = source[2];
    }
  }
}

// Capture files are created, never opened as they stand: "x" fails on any name that
// is already there, a link (even one pointing nowhere) included, so a capture never
// writes through a link to somewhere outside its directory. The msvcrt of older
// Windows does not know "x"; there a name that can be opened counts as taken.
static FILE* D3DFEOpenNew(const char* name) {
#if defined(__MINGW32__) && !defined(_UCRT)
  if (D3DFEFileExists(name)) {
    errno = EEXIST;
    return NULL;
  }
  return fopen(name, "wb");
#else
  return fopen(name, "wbx");
#endif
}

static int D3DFEBuildCaptureName(const char* directory, int n, char* name, size_t size) {
  if ((size_t)snprintf(name, size, "%sScreen%02d.bmp", directory, n) < size) return 1;
  OutputDebugStringA("Tarvex *WARNING* : Capture directory too long for a file name.\n");
  return 0;
}

// The creation's outcome on the debugger output, in the order a user reads it.
static FILE* D3DFEReportCreation(const char* name, FILE* file) {
  D3DFEDebugPrint("Tarvex : Saving %s\n", name);
  if (!file) D3DFEDebugPrint("Tarvex *WARNING* : Unable to write %s.\n", name);
  return file;
}

// Creates the first free name, or Screen00.bmp again when all 99 are taken: what
// stands there is removed first (a link goes, not the file it points to). Null when
// no file could be created.
static FILE* D3DFECreateCaptureFile(const char* directory, char* name, size_t size) {
  for (int n = 0; n < D3DFE_CAPTURE_NAMES; ++n) {
    if (!D3DFEBuildCaptureName(directory, n, name, size)) return NULL;
    errno = 0;
    FILE* file = D3DFEOpenNew(name);
    if (file || errno != EEXIST) return D3DFEReportCreation(name, file);
  }
  OutputDebugStringA("Tarvex *WARNING* : Overwriting Screen00.bmp\n");
  if (!D3DFEBuildCaptureName(directory, 0, name, size)) return NULL;
  remove(name);
  return D3DFEReportCreation(name, D3DFEOpenNew(name));
}

static int D3DFEWriteFailed(FILE* file, const char* name, const char* format) {
  D3DFEDebugPrint(format, name);
  fclose(file);
  remove(name);
  return 0;
}

static int D3DFEWriteRows(FILE* file, const CapturePicture* picture) {
  DWORD stored = D3DFEStoredRowBytes(picture->width);
  unsigned char* row = (unsigned char*)malloc(stored + 1);
  if (!row) return 0;
  int ok = 1;
  for (DWORD y = picture->height; ok && y-- > 0;) {
    D3DFEConvertRow(picture, picture->pixels + y * picture->rowBytes, row);
    ok = fwrite(row, 1, stored, file) == stored;
  }
  free(row);
  return ok;
}

// Writes the picture into a file just created under `name`; a failed write removes it.
static int D3DFEWritePicture(const CapturePicture* picture, FILE* file, const char* name) {
  unsigned char header[D3DFE_BMP_HEADER_SIZE];
  D3DFEFillHeaders(picture, header);
  // Unbuffered, so that a full disk shows at the write that failed.
  setvbuf(file, NULL, _IONBF, 0);
  if (fwrite(header, 1, 14, file) != 14)
    return D3DFEWriteFailed(file, name, "Tarvex *WARNING* : Error in writing BITMAPFILEHEADER in %s.\n");
  if (fwrite(header + 14, 1, 40, file) != 40)
    return D3DFEWriteFailed(file, name, "Tarvex *WARNING* : Error in writing BITMAPINFOHEADER in %s.\n");
  if (!D3DFEWriteRows(file, picture)) return D3DFEWriteFailed(file, name, "Tarvex *WARNING* : Error in writing %s.\n");
  if (fclose(file) != 0) D3DFEDebugPrint("Tarvex *WARNING* : Error in closing %s.\n", name);
  return 1;
}

static int D3DFEWriteCapture(const CapturePicture* picture, const char* directory) {
  char name[D3DFE_CAPTURE_NAME_SIZE];
  FILE* file = D3DFECreateCaptureFile(directory, name, sizeof(name));
  if (!file) return 0;
  return D3DFEWritePicture(picture, file, name);
}

// ---------------------------------------------------------------------------
// D3DFEScreenCapture
// ---------------------------------------------------------------------------

static int D3DFECapture(LPDIRECTDRAWSURFACE7 surface, const char* directory) {
  CapturePicture picture;
  memset(&picture, 0, sizeof(picture));
  if (!D3DFEDescribeSurface(surface, &picture)) return 0;
  int written = D3DFECopySurface(surface, &picture) && D3DFEWriteCapture(&picture, directory ? directory : "");
  free(picture.pixels);
  if (!written) return 0;
  MessageBeep(MB_OK);
  OutputDebugStringA("Tarvex : Screen capture successful\n");
  return 1;
}

// A named picture of any surface (a recorder's numbered frames, say): written into
// the capture directory under the caller's name, never over a file already there.
// No beep: a recorder writes one a frame.
int D3DFECaptureSurfaceAs(LPDIRECTDRAWSURFACE7 surface, const char* fileName) {
  char name[D3DFE_CAPTURE_NAME_SIZE];
  if (!fileName || !*fileName) return 0;
  if ((size_t)snprintf(name, sizeof(name), "%s%s", shell.captureDirectory, fileName) >= sizeof(name)) {
    OutputDebugStringA("Tarvex *WARNING* : Capture directory too long for a file name.\n");
    return 0;
  }
  CapturePicture picture;
  memset(&picture, 0, sizeof(picture));
  if (!D3DFEDescribeSurface(surface, &picture)) return 0;
  BOOL wasSuspended = shell.suspended;
  shell.suspended = 1;
  int written = D3DFECopySurface(surface, &picture);
  if (written) {
    errno = 0;
    FILE* file = D3DFEOpenNew(name);
    if (file) written = D3DFEWritePicture(&picture, file, name);
    else written = errno == EEXIST ? -1 : 0;
  }
  shell.suspended = wasSuspended;
  free(picture.pixels);
  return written;
}

int D3DFEScreenCapture(const char* directory) {
  // The picture on screen: in full screen the front buffer (after a flip the back
  // buffer holds an older page); in a window the back buffer, which keeps the frame
  // that was copied into the window.
  LPDIRECTDRAWSURFACE7 surface = shell.fullScreen ? shell.frontBuffer : shell.backBuffer;
  shell.suspended = 1;
  int written = D3DFECapture(surface, directory);
  shell.suspended = 0;
  return written;
}
