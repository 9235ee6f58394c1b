#pragma once

#include "Platform/InputMethod/ibus/host.h"
#include "Platform/InputMethod/server.h"
