#pragma once

#include "Platform/Files/folders.h"
#include "Platform/InputMethod/server.h"
