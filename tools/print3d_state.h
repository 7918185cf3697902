// The overlay's global state: the one Print3DState record of the text drawing
// and its device resources, and the table of text windows. Shared by the
// overlay's files; tests read it too.
#pragma once

#include "platform/win32.h"
#include "platform/dx7.h"

#include "d3dt_math.h"

#define PRINT3D_MAX_CHARACTERS 5000  // characters per draw, and the formatting buffer
#define PRINT3D_TEXTURES 5           // 0 the font, 1 to 4 the panel images
#define PRINT3D_FONT_TEXTURE 0
#define PRINT3D_MAX_WINDOWS 500
#define PRINT3D_TITLE_BYTES 1000

// Print3DWindow.flags
#define PRINT3D_IN_USE 0x01
#define PRINT3D_BODY_SHOWN 0x02
#define PRINT3D_TITLE_SHOWN 0x04
#define PRINT3D_OPAQUE_PANELS 0x10
#define PRINT3D_NO_PANELS 0x20
#define PRINT3D_AUTO_SIZE 0x40
#define PRINT3D_PLAIN_PANELS 0x80

struct Print3DState {
  LPDIRECT3DDEVICE7 device;  // not owned
  LPDIRECTDRAW7 directDraw;  // not owned
  float scaleX;              // render target width / 640
  float scaleY;              // render target height / 480
  int hardwareDevice;        // textures go to managed memory
  int translucentPanels;     // the device can keep depth testing on with ALWAYS
  int ready;
  int released = 1;  // no textures or vertex memory held
  LPDIRECTDRAWSURFACE7 textures[PRINT3D_TEXTURES];
  LPDIRECTDRAWSURFACE7 stagingSurfaces[PRINT3D_TEXTURES];
  TLVertex* vertices;                        // 4 per character
  WORD indices[PRINT3D_MAX_CHARACTERS * 6];  // 6 per character quad, fixed

  // Kept by D3DTPrint3DRenderStates(0) for (1). The texture holds no reference.
  LPDIRECTDRAWSURFACE7 savedTexture;
  DWORD savedTexCoordIndex;
  DWORD savedColorOp[2];
  DWORD savedAlphaOp[2];
  DWORD savedColorArg1;
  DWORD savedColorArg2;
  DWORD savedAlphaArg1;
  DWORD savedAlphaArg2;
  DWORD savedMagFilter;
  DWORD savedMinFilter;
  DWORD savedFogEnable;
  DWORD savedZEnable;
  DWORD savedZFunc;
  DWORD savedSpecularEnable;
  DWORD savedAlphaBlendEnable;
  DWORD savedSrcBlend;
  DWORD savedDestBlend;
  DWORD savedShadeMode;
};

extern Print3DState print3d;

// One text window; positions and sizes in virtual units.
struct Print3DWindow {
  DWORD flags;
  char* text;       // rows of rowStride bytes, each a NUL-terminated string
  DWORD rowStride;  // characters per row plus the terminator
  DWORD rows;
  DWORD cursor;  // byte offset in text of the next character
  float titleSize;
  float titleWidth;  // width of the left title plus 10
  DWORD leftTitleColour;
  DWORD rightTitleColour;
  DWORD titleBarColour;
  char* leftTitle;   // PRINT3D_TITLE_BYTES
  char* rightTitle;  // PRINT3D_TITLE_BYTES
  float bodySize;
  DWORD textColour;
  DWORD windowColour;
  float x;
  float y;
  float width;
  float height;
};

// Window 0 is never handed out: it stands for "no window".
extern Print3DWindow print3dWindows[PRINT3D_MAX_WINDOWS];
// The number that the next creation takes; starts at 1, wraps after 499.
extern DWORD print3dWindowCounter;

// The window record for a number, or null beyond the table.
Print3DWindow* Print3DFindWindow(DWORD window);
// The same, but null unless the window is in use.
Print3DWindow* Print3DWindowInUse(DWORD window);
