#include "apps/ratio/AppVGD.h"

CAppVGD::CAppVGD(ui::WindowSystem& system) : CAppDialog(system, APP_VGD) {}
