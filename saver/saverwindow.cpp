// The saver's full-screen window. Until it exists, the saver ends at once.
#include "saver/saver.h"

namespace floxa::saver {

int RunSaverWindow(HINSTANCE, int) { return 0; }

}  // namespace floxa::saver
