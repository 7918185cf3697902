// The bracket of device states around every overlay drawing: mode 0 remembers
// what the overlay changes and sets its own states, mode 1 puts them back.
#include "print3d.h"
#include "print3d_state.h"

// There is one set of saved slots, so brackets must not nest: a second save before the restore
// would replace the caller's states with the overlay's own.
static void Print3DSaveStates(LPDIRECT3DDEVICE7 device) {
  // The query adds a reference that is given back at once: the remembered
  // pointer only names the texture for the restore.
  print3d.savedTexture = nullptr;
  device->GetTexture(0, &print3d.savedTexture);
  // With no texture bound the pointer stays null, and the restore then unbinds the stage again.
  // Otherwise the caller must keep its own reference until then, since the device gives up its one
  // when the overlay binds another texture.
  if (print3d.savedTexture) {
    print3d.savedTexture->Release();
  }
  device->GetTextureStageState(0, D3DTSS_TEXCOORDINDEX, &print3d.savedTexCoordIndex);
  device->GetTextureStageState(0, D3DTSS_COLOROP, &print3d.savedColorOp[0]);
  // Of stage 1 only the two operations are kept, because the overlay changes nothing else there.
  device->GetTextureStageState(1, D3DTSS_COLOROP, &print3d.savedColorOp[1]);
  device->GetTextureStageState(0, D3DTSS_ALPHAOP, &print3d.savedAlphaOp[0]);
  device->GetTextureStageState(1, D3DTSS_ALPHAOP, &print3d.savedAlphaOp[1]);
  device->GetTextureStageState(0, D3DTSS_COLORARG1, &print3d.savedColorArg1);
  device->GetTextureStageState(0, D3DTSS_COLORARG2, &print3d.savedColorArg2);
  device->GetTextureStageState(0, D3DTSS_ALPHAARG1, &print3d.savedAlphaArg1);
  device->GetTextureStageState(0, D3DTSS_ALPHAARG2, &print3d.savedAlphaArg2);
  device->GetTextureStageState(0, D3DTSS_MAGFILTER, &print3d.savedMagFilter);
  device->GetTextureStageState(0, D3DTSS_MINFILTER, &print3d.savedMinFilter);
  device->GetRenderState(D3DRENDERSTATE_FOGENABLE, &print3d.savedFogEnable);
  device->GetRenderState(D3DRENDERSTATE_ZENABLE, &print3d.savedZEnable);
  device->GetRenderState(D3DRENDERSTATE_ZFUNC, &print3d.savedZFunc);
  device->GetRenderState(D3DRENDERSTATE_SPECULARENABLE, &print3d.savedSpecularEnable);
  device->GetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, &print3d.savedAlphaBlendEnable);
  device->GetRenderState(D3DRENDERSTATE_SRCBLEND, &print3d.savedSrcBlend);
  device->GetRenderState(D3DRENDERSTATE_DESTBLEND, &print3d.savedDestBlend);
  device->GetRenderState(D3DRENDERSTATE_SHADEMODE, &print3d.savedShadeMode);
}

// Depth testing stays on with an always-pass comparison, so overlay quads are
// never hidden, and depth writing is left as the caller had it. Texture colour
// and alpha are multiplied by the vertex colour: the white glyphs take the text
// colour, and its alpha scales their opacity.
static void Print3DSetStates(LPDIRECT3DDEVICE7 device) {
  // Direct3D also stops depth writes when this is off. With it on and the caller's writes enabled,
  // the quads store their own z.
  device->SetRenderState(D3DRENDERSTATE_ZENABLE, TRUE);
  device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  // A disabled stage ends the texture cascade, so a second texture left by the caller does not mix
  // into the overlay.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  // Overlay vertices have specular 0, and for transformed vertices Direct3D can take the fog
  // factor from specular alpha, where 0 means full fog. Fog left on could therefore cover the
  // quads with the fog colour.
  device->SetRenderState(D3DRENDERSTATE_FOGENABLE, FALSE);
  device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, FALSE);
  // D3DTPrint3DDrawPanel switches this off for opaque panels and back on afterwards, so text drawn
  // next relies on it being TRUE.
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
  // A texel alpha of 0.5 under a vertex alpha of 0.5 modulates to 0.25: a quarter of the quad's
  // colour over three quarters of the frame.
  device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
}

// A state added to Print3DSetStates must also be added here and to Print3DSaveStates, or the
// overlay's value stays on for the caller's next drawing.
static void Print3DRestoreStates(LPDIRECT3DDEVICE7 device) {
  device->SetRenderState(D3DRENDERSTATE_ZENABLE, print3d.savedZEnable);
  device->SetRenderState(D3DRENDERSTATE_ZFUNC, print3d.savedZFunc);
  device->SetRenderState(D3DRENDERSTATE_FOGENABLE, print3d.savedFogEnable);
  device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, print3d.savedSpecularEnable);
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, print3d.savedAlphaBlendEnable);
  device->SetRenderState(D3DRENDERSTATE_SRCBLEND, print3d.savedSrcBlend);
  device->SetRenderState(D3DRENDERSTATE_DESTBLEND, print3d.savedDestBlend);
  device->SetRenderState(D3DRENDERSTATE_SHADEMODE, print3d.savedShadeMode);
  // This binding is changed by the text and panel drawing, not by Print3DSetStates.
  device->SetTexture(0, print3d.savedTexture);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, print3d.savedTexCoordIndex);
  device->SetTextureStageState(0, D3DTSS_COLOROP, print3d.savedColorOp[0]);
  device->SetTextureStageState(1, D3DTSS_COLOROP, print3d.savedColorOp[1]);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, print3d.savedAlphaOp[0]);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, print3d.savedAlphaOp[1]);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, print3d.savedColorArg1);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, print3d.savedColorArg2);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, print3d.savedAlphaArg1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, print3d.savedAlphaArg2);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, print3d.savedMinFilter);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, print3d.savedMagFilter);
}

// D3DTPrint3DText makes both calls itself, while D3DTPrint3DRenderText and D3DTPrint3DDrawPanel
// leave them to their caller. Mode 1 is meaningful only after mode 0 on the same device, as it
// writes back whatever the slots hold.
void D3DTPrint3DRenderStates(int mode) {
  LPDIRECT3DDEVICE7 device = print3d.device;
  if (!device) {
    return;
  }
  if (mode == 0) {
    Print3DSaveStates(device);
    Print3DSetStates(device);
  } else if (mode == 1) {
    Print3DRestoreStates(device);
  }
}
