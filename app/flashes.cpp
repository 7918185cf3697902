// The flashes the strike fires: up to DEMO_MAX_FLASHES at once, each flying
// straight on along the heading it was fired with and sinking a little, drawn
// additively over everything and never hidden by the model.
#include <math.h>

#include "vantrel.h"

#define FLASH_LIFETIME 200
#define FLASH_STEP 20.0f
#define FLASH_SINK 1.0f
#define FLASH_DEPTH 500.0f
#define FLASH_AHEAD 35.0f
#define FLASH_ABOVE 20.0f

void SpawnFlash(void) {
  for (int slot = 0; slot < DEMO_MAX_FLASHES; ++slot) {
    FlashSprite* flash = &demo.flashes[slot];
    if (flash->active == 1) continue;
    flash->heading = demo.heading;
    flash->active = 1;
    flash->age = 0;
    flash->x = demo.positionX - sinf(demo.heading) * FLASH_AHEAD;
    flash->z = demo.positionZ - cosf(demo.heading) * FLASH_AHEAD;
    flash->y = demo.height + FLASH_ABOVE;
    return;
  }
}

// One step of a live flash; the step that ages it past its lifetime still moves
// and draws it.
static void StepFlash(FlashSprite* flash) {
  flash->age += 1;
  if (flash->age > FLASH_LIFETIME) flash->active = 0;
  flash->x -= sinf(flash->heading) * FLASH_STEP;
  flash->z -= cosf(flash->heading) * FLASH_STEP;
  flash->y -= FLASH_SINK;
}

static void DrawFlash(LPDIRECT3DDEVICE7 device, const FlashSprite* flash, int intoTexture) {
  D3DTMatrix matrix;
  D3DTMatSetIdentity(&matrix);
  D3DTMatTranslate(&matrix, flash->x, flash->y, flash->z + FLASH_DEPTH);
  UpdatePartVertices(&matrix, MODEL_PART_FLASH, 1, 0);
  if (intoTexture) ScalePartToTexture(MODEL_PART_FLASH);
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
  DrawPart(device, demoView.flashTexture, MODEL_PART_FLASH);
  device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
}

// Called once by each pass, so a flash takes two steps a frame. A null device
// takes the step without drawing.
void DrawFlashes(LPDIRECT3DDEVICE7 device, int intoTexture) {
  for (int slot = 0; slot < DEMO_MAX_FLASHES; ++slot) {
    FlashSprite* flash = &demo.flashes[slot];
    if (!flash->active) continue;
    StepFlash(flash);
    if (device) DrawFlash(device, flash, intoTexture);
  }
}

// A paused frame shows the live flashes where they are, without a step.
void DrawFlashesInPlace(LPDIRECT3DDEVICE7 device) {
  for (int slot = 0; slot < DEMO_MAX_FLASHES; ++slot)
    if (demo.flashes[slot].active) DrawFlash(device, &demo.flashes[slot], 0);
}
