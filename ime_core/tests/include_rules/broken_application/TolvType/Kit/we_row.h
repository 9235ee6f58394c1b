#pragma once

#include "TolvType/Panels/panel.h"
