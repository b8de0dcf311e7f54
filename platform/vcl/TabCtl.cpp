#include "vcl/ComCtlImpl.h"
namespace comctl {
void RegisterTabClass() {}
void RegisterToolBarClass() {}
}
