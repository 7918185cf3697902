// The application's records and their values at program start.
#include <string.h>

#include "vantrel.h"

DemoState demo;
DemoView demoView;
ScenePart sceneParts[MODEL_PART_COUNT];
DemoText demoText;
float sinHeading;
StudyState study;

void ResetDemoState(void) {
  memset(&demo, 0, sizeof(demo));
  demo.heading = 0.5f;
  demo.animationStep = 0.5f;
  demo.textVisible = true;
  sinHeading = 0.0f;
}
