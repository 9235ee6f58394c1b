#include "TolvType/Panels/panel.h"
#include "TolvType/Settings/page_neighbour.h"
