#pragma once

#include "Platform/Files/folders.h"
#include "Platform/InputMethod/ibus/host.h"
