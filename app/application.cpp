// The table through which the shell reaches the demonstration.
#include "vantrel.h"

const D3DFEApplication vantrelApplication = {
    AppStart, AppEnd, AppWindowMessage, InitView, FreeView, RenderScene,
};
