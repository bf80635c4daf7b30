#include "classes.h"
#include "../win/system.h"
namespace pm::ctl {
void register_system_classes(System& sys) { sys.register_class(WC_DESKTOP, DesktopWndProc, 0, 0); }
}
