// A call from below into the Direct3D layer, declared by hand as a back-edge would
// be: it links only when the d3d layer is linked in.
namespace ddraw {
class DirectDraw;
}
struct IDirect3D7;
namespace d3d {
IDirect3D7* createDirect3D(ddraw::DirectDraw* directDraw);
}

int main(int argc, char**) {
  // Never called (argc is at least 1), but the reference has to be resolved.
  if (argc == 0) return d3d::createDirect3D(nullptr) != nullptr;
  return 0;
}
