#pragma once
// The test header of the programs that drive skinned windows: the window, skin and control
// headers that nearly all of their sources include.
#include "controls/FSButton.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "skin/SkinEngine.h"
#include "vcl/Application.h"
#include "vcl/Forms.h"
#include "win/WinApi.h"
#include "win/WinSystem.h"
