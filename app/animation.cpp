// The model's motion, all counted in frames: the tail's keyframes and strike
// timer, the leg and wing swings, the bob and the pitch damping, and the
// placement that puts every part where the model stands.
#include <math.h>
#include <string.h>

#include "vantrel.h"

#define SWAY_END 100.0f
#define STRIKE_END 150.0f
#define LEG_SWING 0.049087346f
#define WING_HALF_BEAT 0.5711982f
#define PITCH_DAMPING 0.01f
#define MODEL_DEPTH 400.0f

void GetPartKeyframe(D3DTMatrix* matrix, int partNumber, unsigned int frame) {
  const ModelAnimation* track = &modelAnimations[partNumber];
  if (frame > track->frameCount || !track->keyframes) {
    D3DTMatSetIdentity(matrix);
    return;
  }
  const float* key = track->keyframes + (size_t)frame * MODEL_KEYFRAME_FLOATS;
  for (int row = 0; row < 4; ++row) {
    matrix->m[4 * row + 0] = key[3 * row + 0];
    matrix->m[4 * row + 1] = key[3 * row + 1];
    matrix->m[4 * row + 2] = key[3 * row + 2];
    matrix->m[4 * row + 3] = row == 3 ? 1.0f : 0.0f;
  }
}

// The timer's integer part picks the keyframe; it never goes below 0, but a
// negative value would be past any track and give the rest pose.
static unsigned int KeyframeOfTimer(void) {
  int frame = (int)demo.animationTimer;
  return frame < 0 ? 0xFFFFFFFFu : (unsigned int)frame;
}

// Each leg swings about z with its own period, 2n + 5 frames per radian.
static float LegSwing(int partNumber) {
  return sinf((float)demo.viewFrame / (float)(2 * partNumber + 5)) * LEG_SWING;
}

// The wings beat in mirror image between flat and 2 x WING_HALF_BEAT up, one
// radian of phase per frame.
static float WingBeat(int partNumber) {
  float beat = cosf((float)demo.viewFrame) * WING_HALF_BEAT - WING_HALF_BEAT;
  return partNumber == MODEL_PART_WING_NEG_X ? beat : -beat;
}

void PlacePart(D3DTMatrix* matrix, int partNumber) {
  GetPartKeyframe(matrix, partNumber, KeyframeOfTimer());
  if (partNumber >= MODEL_PART_FIRST_LEG && partNumber <= MODEL_PART_LAST_LEG)
    D3DTMatRotateXYZ(matrix, 0.0f, 0.0f, LegSwing(partNumber));
  if (partNumber == MODEL_PART_WING_NEG_X || partNumber == MODEL_PART_WING_POS_X)
    D3DTMatRotateXYZ(matrix, 0.0f, 0.0f, WingBeat(partNumber));
  D3DTMatRotateXYZ(matrix, demo.pitch, demo.heading, 0.0f);
  D3DTMatTranslate(matrix, demo.positionX, demo.height, demo.positionZ + MODEL_DEPTH);
}

// Each frame moves the pitch 0.01 toward level and stops there: stepping past
// zero and back would leave a negative pitch hovering at +0.01 for good.
void DampPitch(void) {
  if (demo.pitch > 0.0f) {
    demo.pitch -= PITCH_DAMPING;
    if (demo.pitch < 0.0f) demo.pitch = 0.0f;
  } else if (demo.pitch < 0.0f) {
    demo.pitch += PITCH_DAMPING;
    if (demo.pitch > 0.0f) demo.pitch = 0.0f;
  }
}

// Swaying, the timer runs back and forth over 0..100; striking, it climbs one
// keyframe a frame to 150, firing a flash at 108, 114 and 120, and then the sway
// starts again from 0.
void AdvanceStrikeTimer(void) {
  if (!demo.firing) {
    demo.animationTimer += demo.animationStep;
    if (demo.animationTimer == 0.0f || demo.animationTimer == SWAY_END)
      demo.animationStep = -demo.animationStep;
    return;
  }
  demo.animationTimer += 1.0f;
  if (demo.animationTimer == STRIKE_END) {
    demo.animationTimer = 0.0f;
    demo.animationStep = 0.5f;
    demo.firing = false;
    return;
  }
  if (demo.animationTimer == 108.0f || demo.animationTimer == 114.0f || demo.animationTimer == 120.0f)
    SpawnFlash();
}
