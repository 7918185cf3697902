// Print3D: the tools library's text overlay. Bitmap-font text drawn with the 3D
// device as alpha-blended screen-space quads over the finished frame, and framed
// text windows with a title bar and a body filled like a terminal.
//
// Positions given to the public calls are in percent of the render target;
// inside, everything is in virtual units, a 640 x 480 screen scaled onto the
// target. Font sizes above 0 choose the big proportional font scaled by the
// size, negative ones the small fixed font at its one size.
//
// Per device: D3DTPrint3DSetTextures after the device is made, and
// D3DTPrint3DReleaseTextures before it goes. Windows do not depend on the device.
// Drawing calls belong between the device's BeginScene and EndScene.
#pragma once

#include "platform/win32.h"
#include "platform/dx7.h"

// ---- Set-up and text (text drawing) ----

int D3DTPrint3DSetTextures(LPDIRECT3DDEVICE7 device, LPDIRECTDRAW7 directDraw, DWORD width, DWORD height);
void D3DTPrint3DReleaseTextures();

// Prints one formatted string at (x, y), percent of the target.
void D3DTPrint3DText(float x, float y, float size, DWORD colour, const char* format, ...);

// Draws `text` at (x, y) in virtual units, clipped to `window` unless it is 0.
void D3DTPrint3DRenderText(DWORD window, float z, float x, float y, float size, DWORD colour, const char* text);

// The width of `text` in virtual units.
float D3DTPrint3DTextWidth(float size, const char* text);

// Mode 0 saves the device states that the overlay changes and sets its own;
// mode 1 puts the saved ones back. Other modes do nothing.
void D3DTPrint3DRenderStates(int mode);

// ---- Windows ----

// D3DTPrint3DSetWindowFlags bits, applied in this order. The last four can only
// be set.
#define P3DW_SHOW_BODY 0x01
#define P3DW_HIDE_BODY 0x02
#define P3DW_SHOW_TITLE 0x04
#define P3DW_HIDE_TITLE 0x08
#define P3DW_OPAQUE 0x10
#define P3DW_NO_PANELS 0x20
#define P3DW_AUTO_SIZE 0x40
#define P3DW_PLAIN_PANELS 0x80

// A window number, or 0 when memory runs out.
DWORD D3DTPrint3DCreateWindow(DWORD maxCharacters, DWORD rows);
void D3DTPrint3DDeleteWindow(DWORD window);
void D3DTPrint3DDeleteAllWindows();
void D3DTPrint3DSetWindowFlags(DWORD window, DWORD bits);
void D3DTPrint3DSetWindow(DWORD window, DWORD windowColour, DWORD textColour, float bodySize, float x, float y,
                          float width, float height);
// A null text keeps the stored one.
void D3DTPrint3DSetTitle(DWORD window, DWORD titleBarColour, float titleSize, DWORD leftTitleColour,
                         const char* leftTitle, DWORD rightTitleColour, const char* rightTitle);
void D3DTPrint3DWindowOutput(DWORD window, const char* format, ...);
// Mode 0 fits width and height to the text, 1 the width only, 2 the height only.
void D3DTPrint3DAdjustWindowSize(DWORD window, int mode);
// A window number; 0 when memory runs out; -1 when both texts are null.
int D3DTPrint3DCreateTitledWindow(float x, float y, DWORD maxCharacters, const char* title, const char* body);
void D3DTPrint3DDisplayWindow(DWORD window);

// ---- Textures and panels ----

// Makes textures[index] (0 the font, 1 to 4 the panels) from built-in image data
// of `size` x `size` texels: mode 0 a panel record, mode 1 the font picture.
int UpLoad4444(int index, const unsigned char* image, DWORD size, int mode);

// Draws a window panel as a nine-patch of its panel image; 1 if drawn.
int D3DTPrint3DDrawPanel(DWORD window, DWORD colour, float z, float x, float y, float width, float height);
