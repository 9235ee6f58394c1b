#include "Platform/Files/folders.h"
#include "Platform/InputMethod/fcitx5/addon/protocol.h"
#include "Platform/InputMethod/ibus/host.h"
#include "Platform/InputMethod/server.h"
